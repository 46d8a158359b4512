#pragma once

#include "services/push/freedesktop/local_notification.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// Shows and withdraws the app's notifications through the desktop's
// notification server (org.freedesktop.Notifications on the session bus),
// one per chat: a new message of a chat replaces that chat's notification.
// Offers the "default" action (the tap) and, where the server can, an inline
// reply. Every call is asynchronous; a missing server fails the call with a
// PushPlatformError.
class FreedesktopNotifications final : public QObject {
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

    explicit FreedesktopNotifications(QDBusConnection bus, QObject *parent = nullptr);

    // Shows `notification`, replacing the one of the same chat. Throws
    // PushPlatformError when the server is missing or fails.
    QCoro::Task<> show(LocalNotification notification);
    // Withdraws the notification of `jid`, if one is on screen.
    QCoro::Task<> withdraw(QString jid);

    // The markup a server that lists "body-markup" reads: peer text shown as
    // typed, never as tags.
    static QString escapeMarkup(const QString &text);

Q_SIGNALS:
    // The user clicked the notification of `jid`.
    void tapped(const QString &jid);
    // The user answered `text` in the notification of `jid`.
    void replied(const QString &jid, const QString &text);
    // The notification of `jid` is gone: closed by the user, expired or
    // withdrawn.
    void closed(const QString &jid);

private Q_SLOTS:
    void _onActionInvoked(uint id, const QString &action);
    void _onNotificationReplied(uint id, const QString &text);
    void _onActivationToken(uint id, const QString &token);
    void _onNotificationClosed(uint id, uint reason);

private:
    // What the app knows of one chat's notification.
    struct ChatNotification {
        uint id = 0;                          // the server's, 0 while none is on screen
        bool sending = false;                 // a Notify call is under way
        std::optional<LocalNotification> next; // to show once that call answers
        bool withdrawAfter = false;           // withdraw once that call answers
    };

    QCoro::Task<QStringList> _capabilities();
    QCoro::Task<uint> _notify(const LocalNotification &notification, uint replacesId);
    QCoro::Task<> _close(uint id);
    QString _jidOf(uint id) const;

    QDBusConnection bus_;
    std::optional<QStringList> capabilities_;
    QHash<QString, ChatNotification> chats_;
    QHash<uint, QString> activationTokens_;
};

} // namespace ostrel
