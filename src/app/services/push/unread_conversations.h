#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace ostrel {

// What the desktop needs to withdraw notifications the user has read: each
// listed conversation's unread count, and the conversation open on screen.
struct UnreadConversations {
    QHash<QString, qint64> unreadByJid;
    std::optional<QString> openChat;

    bool operator==(const UnreadConversations &) const = default;
};

} // namespace ostrel
