#pragma once

#include "domain/record_id.h"

#include <QString>

#include <optional>

namespace ostrel {

// One conversation of the account, keyed by the peer's bare JID.
struct ChatSession {
    qint64 id = kUnsavedRecordId;
    // The peer's bare JID; unique among the stored conversations.
    QString remoteJid;
    std::optional<QString> displayName;
    // Kept in the store but never written by the client itself.
    std::optional<QString> avatarUrl;
    // Milliseconds since the epoch; the conversation list is ordered by it.
    qint64 lastActivityAt = 0;
    bool isOnline = false;
    // "composing" while the peer types, else none.
    std::optional<QString> chatState;
    std::optional<QString> mood;
    std::optional<QString> moodText;
    std::optional<QString> standardId;
    std::optional<QString> show;
    std::optional<QString> statusText;
    std::optional<QString> xstatusId;
    bool xstatusBirthday = false;
    std::optional<QString> xstatusDesc;
    // Unread incoming messages, kept within 0..kMaxUnreadCount.
    qint64 unreadCount = 0;
    bool isMuted = false;
    bool isPinned = false;
    // Preview of the latest message; "" once the conversation has none left.
    std::optional<QString> lastMessage;
    bool lastMessageFromMe = false;

    static constexpr qint64 kMaxUnreadCount = 9999;

    // "ChatSession(" + remoteJid + ")".
    QString toString() const { return QStringLiteral("ChatSession(%1)").arg(remoteJid); }

    bool operator==(const ChatSession &) const = default;
};

} // namespace ostrel
