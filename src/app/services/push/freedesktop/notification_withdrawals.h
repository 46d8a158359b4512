#pragma once

#include "services/push/unread_conversations.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ostrel {

// Decides when the notification of a chat has been read and can go:
//
// - when the chat's unread count, having been above zero since the
//   notification was shown, drops back to zero (read here or elsewhere);
// - when the app is active while that chat is open.
//
// The count alone is not enough: a chat open in a window without focus keeps
// zero unread while its messages still notify, and the unread increment of a
// message may arrive just before or just after its notification is shown.
class NotificationWithdrawals {
public:
    // A notification of `jid` is on screen now. Answers whether it is already
    // read (the app is active with that chat open).
    bool shown(const QString &jid);
    // The notification of `jid` is gone by other means (closed by the user).
    void forget(const QString &jid);

    // Each answers the chats whose notifications are read now; they are
    // forgotten here.
    QStringList setAppActive(bool active);
    QStringList noteConversations(const UnreadConversations &conversations);

private:
    QStringList _withdrawRead();

    UnreadConversations conversations_;
    bool appActive_ = false;
    // Chats with a notification on screen, each with whether its unread
    // count has been above zero since it was shown.
    QHash<QString, bool> shown_;
};

} // namespace ostrel
