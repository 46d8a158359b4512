#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace ostrel {

enum class ChatCollection : unsigned { None = 0, Sessions = 1, Messages = 2, PeerKeys = 4, MyKeys = 8 };

inline ChatCollection operator|(ChatCollection a, ChatCollection b) {
    return ChatCollection(unsigned(a) | unsigned(b));
}
inline bool touches(ChatCollection set, ChatCollection one) { return (unsigned(set) & unsigned(one)) != 0; }

// Which messages of one conversation a transaction stored, changed or
// deleted: by record id, or all of them when a bulk change (a deleted
// conversation, say) does not name them.
struct ChatMessagesChange {
    bool all = false;
    QSet<qint64> ids;
};

// What one committed write transaction changed: the collections, and which
// messages of which conversations. A watch of one conversation's messages
// reads only the messages a commit touched, and nothing for a message that
// arrived in another conversation.
struct ChatChange {
    ChatCollection collections = ChatCollection::None;
    QHash<QString, ChatMessagesChange> messageChats;

    bool isEmpty() const { return collections == ChatCollection::None; }
    void note(ChatCollection collection) { collections = collections | collection; }
    void noteMessageOf(const QString &chatJid, qint64 id) {
        note(ChatCollection::Messages);
        messageChats[chatJid].ids.insert(id);
    }
    void noteAllMessagesOf(const QString &chatJid) {
        note(ChatCollection::Messages);
        messageChats[chatJid].all = true;
    }
    // Null when the commit left the conversation's messages alone.
    const ChatMessagesChange *messagesOf(const QString &chatJid) const {
        const auto found = messageChats.constFind(chatJid);
        return found == messageChats.cend() ? nullptr : &found.value();
    }
    bool changesMessagesOf(const QString &chatJid) const { return messagesOf(chatJid) != nullptr; }
};

} // namespace ostrel
