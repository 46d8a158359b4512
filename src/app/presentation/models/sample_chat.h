#pragma once

#include "domain/chat_event.h"
#include "domain/chat_state.h"
#include "presentation/models/user_search_result.h"

#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

namespace ostrel {

// A chat state with made-up conversations, and a stand-in for the chat
// controller that applies the views' events to it. Lets the screen gallery
// and the view tests show the shell without an account or a network. The
// conversation with Bob holds every kind of message row; its picture and
// sound are written to a temporary folder the sample owns.
class SampleChat {
public:
    // `now` in milliseconds since the epoch fixes the times shown.
    explicit SampleChat(qint64 now);
    ~SampleChat();

    const ChatState &state() const { return state_; }
    void apply(const ChatEvent &event);
    void closeChat();
    // The made-up user directory: contacts and a few strangers whose name or
    // address contains the query.
    QList<UserSearchResult> searchUsers(const QString &query) const;
    // The picture and sound the sample wrote: files of the app's own.
    QStringList localFiles() const { return localFiles_; }
    // The peer starts or stops typing in the open conversation.
    void setPeerTyping(const QString &jid, bool typing);

private:
    void _select(ChatState &next, const QString &jid) const;
    void _storeActive(ChatState &next);
    ChatMessage _outgoing(const QString &chatJid) ;

    qint64 now_;
    qint64 nextId_ = 1;
    std::unique_ptr<QTemporaryDir> media_;
    QStringList localFiles_;
    QHash<QString, QList<ChatMessage>> messages_;
    ChatState state_;
};

} // namespace ostrel
