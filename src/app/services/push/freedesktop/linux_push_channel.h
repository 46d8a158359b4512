#pragma once

#include "services/push/freedesktop/notification_withdrawals.h"
#include "services/push/push_channel.h"
#include "services/push/unread_conversations.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

#include <functional>

namespace ostrel {

class FreedesktopNotifications;
class LogindResumeWatch;

// The native side of the push channel on a Linux desktop: notifications
// through the desktop's notification server on the session bus, the badge
// through `showBadge`, the wake from sleep through logind on the system bus.
// There is no push service here and no notification extension: no token, and
// the extension's keys are not kept.
class LinuxPushChannel final : public QObject, public PushChannel {
    Q_OBJECT

public:
    explicit LinuxPushChannel(std::function<void(qint64)> showBadge, QObject *parent = nullptr);
    LinuxPushChannel(std::function<void(qint64)> showBadge, QDBusConnection sessionBus, QDBusConnection systemBus,
                     QObject *parent = nullptr);

    QCoro::Task<QVariant> invoke(QString method, QVariant argument = {}) override;
    void setHandler(Handler handler) override;

    // The conversations' unread counts and the open one changed: withdraws
    // the notifications the user has read.
    void noteConversations(const UnreadConversations &conversations);

private:
    QCoro::Task<> _showLocal(const QVariantMap &fields);
    void _withdraw(const QStringList &jids);
    void _deliver(const QString &method, const QVariant &argument) const;

    std::function<void(qint64)> showBadge_;
    Handler handler_;
    NotificationWithdrawals withdrawals_;
    FreedesktopNotifications *notifications_; // owned as a Qt child
    LogindResumeWatch *resumeWatch_;          // owned as a Qt child
};

} // namespace ostrel
