#pragma once

#include <QSet>
#include <QString>

namespace ostrel {

enum class ChatCollection : unsigned { None = 0, Sessions = 1, Messages = 2, PeerKeys = 4, MyKeys = 8 };

inline ChatCollection operator|(ChatCollection a, ChatCollection b) {
    return ChatCollection(unsigned(a) | unsigned(b));
}
inline bool touches(ChatCollection set, ChatCollection one) { return (unsigned(set) & unsigned(one)) != 0; }

// What one committed write transaction changed: the collections, and which
// conversations' messages. A watch of one conversation's messages need not
// re-read a long history because a message arrived in another conversation.
struct ChatChange {
    ChatCollection collections = ChatCollection::None;
    QSet<QString> messageChats;

    bool isEmpty() const { return collections == ChatCollection::None; }
    void note(ChatCollection collection) { collections = collections | collection; }
    void noteMessagesOf(const QString &chatJid) {
        note(ChatCollection::Messages);
        messageChats.insert(chatJid);
    }
    bool changesMessagesOf(const QString &chatJid) const {
        return touches(collections, ChatCollection::Messages) && messageChats.contains(chatJid);
    }
};

} // namespace ostrel
