#pragma once

#include "domain/chat_message.h"
#include "domain/chat_session.h"
#include "domain/stored_presence.h"
#include "domain/connection_status.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ostrel {

struct ChatStateChanges;

// The state the chat controller publishes. Compared by value: the state
// stream drops an emitted state equal to the current one, which is why the
// two epochs count every re-emission of their lists.
struct ChatState {
    ConnectionStatus connectionStatus = ConnectionStatus::disconnected;
    // The conversation list, the account's own conversation first.
    QList<ChatSession> sessions{};
    // Bare JID of the open conversation.
    std::optional<QString> activeChatJid{};
    // The newest visible messages of the open conversation, newest first: a
    // window of a page or more, as the store delivers it.
    QList<ChatMessage> activeMessages{};
    std::optional<ChatMessage> replyingTo{};
    // The own message being corrected.
    std::optional<ChatMessage> editingMessage{};
    std::optional<StoredPresence> ownPresence{};
    // The account's bare JID.
    std::optional<QString> ownJid{};
    qint64 rosterEpoch = 0;
    qint64 messagesEpoch = 0;
    // Unread count of the open conversation when it was opened; places the
    // divider above the first unread message.
    qint64 unreadBannerCount = 0;
    // The loaded messages are a window of the newest ones and older ones may
    // exist beyond it.
    bool hasOlderMessages = false;

    // A copy with the given fields replaced. A field that is not given keeps
    // its value; only the clear flags can make an optional field absent, and
    // each flag wins over a value given for the fields it clears.
    ChatState copyWith(const ChatStateChanges &changes) const;

    bool operator==(const ChatState &) const = default;
};

// The arguments of ChatState::copyWith; none given means "keep". Written with
// designated initialisers: state.copyWith({.activeChatJid = jid, .clearEditing = true}).
struct ChatStateChanges {
    std::optional<ConnectionStatus> connectionStatus{};
    std::optional<QList<ChatSession>> sessions{};
    std::optional<QString> activeChatJid{};
    std::optional<QList<ChatMessage>> activeMessages{};
    std::optional<ChatMessage> replyingTo{};
    std::optional<ChatMessage> editingMessage{};
    std::optional<StoredPresence> ownPresence{};
    std::optional<QString> ownJid{};
    std::optional<qint64> rosterEpoch{};
    std::optional<qint64> messagesEpoch{};
    std::optional<qint64> unreadBannerCount{};
    std::optional<bool> hasOlderMessages{};
    // Closes the conversation: no activeChatJid and an unreadBannerCount of 0.
    bool clearActive = false;
    bool clearReplyingTo = false;
    bool clearEditing = false;
};

} // namespace ostrel
