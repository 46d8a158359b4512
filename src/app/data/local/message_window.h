#pragma once

#include "data/local/chat_change.h"
#include "data/local/message_place.h"
#include "data/local/message_window_change.h"

#include <QHash>
#include <QString>

#include <optional>
#include <set>

namespace ostrel {

class ChatStore;

// The newest `limit` visible messages of one conversation as a subscriber
// holds them, kept on the store's thread. It remembers which messages the
// subscriber has, so a commit costs reading the messages it touched rather
// than the window, and answers with what changed.
class MessageWindow {
public:
    MessageWindow(QString chatJid, int limit);

    const QString &chatJid() const { return chatJid_; }
    int limit() const { return limit_; }

    // The whole window, read afresh.
    MessageWindowChange reload(ChatStore &store);
    // What a commit that touched the conversation's messages did to the window.
    MessageWindowChange follow(ChatStore &store, const ChatMessagesChange &change);
    // Widens the window by `more` older messages.
    MessageWindowChange grow(ChatStore &store, int more);

private:
    bool holds(qint64 id) const { return places_.contains(id); }
    void take(const ChatMessage &message);
    void drop(qint64 id);
    // Fills the window up to the limit with the messages below `floor`.
    void refillBelow(ChatStore &store, MessagePlace floor, QHash<qint64, ChatMessage> &entered);
    MessageWindowChange followTouched(ChatStore &store, const ChatMessagesChange &change);

    QString chatJid_;
    int limit_;
    // Every visible message of the conversation outside the window is older
    // than every message in it; hasOlder_ tells whether there is any.
    std::set<MessagePlace> order_;
    QHash<qint64, MessagePlace> places_;
    bool hasOlder_ = false;
    // A read failed halfway: what the subscriber holds is unknown.
    bool stale_ = false;
};

} // namespace ostrel
