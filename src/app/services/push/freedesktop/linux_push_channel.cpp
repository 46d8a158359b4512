/*
 * Serves the push channel's calls on a Linux desktop. invoke() picks the action by method name: a
 * badge count goes to a callback, a message to the notification server, and the active flag to the
 * withdrawal rules, which answer the chats whose notifications should go. In the other direction,
 * signals from the notification server and from logind become handler calls. The withdrawal record
 * follows the screen: a chat is entered before its notification is sent, and dropped when that
 * closes or fails to show.
 */
#include "services/push/freedesktop/linux_push_channel.h"

#include "services/push/freedesktop/freedesktop_notifications.h"
#include "services/push/freedesktop/logind_resume_watch.h"
#include "vexal/error_description.h"
#include "vexal/log/log.h"

#include <QPointer>
#include <QVariantMap>

#include <algorithm>
#include <exception>
#include <utility>

namespace ostrel {
namespace {

// Withdrawing runs on its own; a failure only leaves a read notification on
// screen.
QCoro::Task<> withdrawDetached(QCoro::Task<> withdrawal) {
    // No caller awaits this coroutine, so an exception not caught and logged here would reach
    // nobody.
    try {
        co_await std::move(withdrawal);
    } catch (...) {
        vexal::Log::current().warning(
            QStringLiteral("[push] withdraw failed: %1").arg(vexal::describeError(std::current_exception())));
    }
}

} // namespace

LinuxPushChannel::LinuxPushChannel(std::function<void(qint64)> showBadge, QObject *parent)
    : LinuxPushChannel(std::move(showBadge), QDBusConnection::sessionBus(), QDBusConnection::systemBus(), parent) {}

LinuxPushChannel::LinuxPushChannel(std::function<void(qint64)> showBadge, QDBusConnection sessionBus,
                                   QDBusConnection systemBus, QObject *parent)
    : QObject(parent), showBadge_(std::move(showBadge)),
      notifications_(new FreedesktopNotifications(std::move(sessionBus), this)),
      resumeWatch_(new LogindResumeWatch(std::move(systemBus), this)) {
    connect(notifications_, &FreedesktopNotifications::tapped, this,
            [this](const QString &jid) { _deliver(QStringLiteral("tapped"), jid); });
    connect(notifications_, &FreedesktopNotifications::replied, this, [this](const QString &jid, const QString &text) {
        _deliver(QStringLiteral("replied"), QVariantMap{{QStringLiteral("jid"), jid}, {QStringLiteral("text"), text}});
    });
    // Without this, a later unread change would withdraw a notification that is already gone.
    connect(notifications_, &FreedesktopNotifications::closed, this,
            [this](const QString &jid) { withdrawals_.forget(jid); });
    connect(resumeWatch_, &LogindResumeWatch::resumed, this,
            [this] { _deliver(QStringLiteral("systemResume"), QVariant()); });
}

QCoro::Task<QVariant> LinuxPushChannel::invoke(QString method, QVariant argument) {
    if (method == QLatin1String("setBadge")) {
        // A negative count becomes 0, and so does an argument that does not convert to a number.
        if (showBadge_)
            showBadge_(std::max<qint64>(0, argument.toLongLong()));
        co_return QVariant();
    }
    if (method == QLatin1String("setAppActive")) {
        // The withdrawals run detached, so this call answers without waiting for the server.
        _withdraw(withdrawals_.setAppActive(argument.toBool()));
        co_return QVariant();
    }
    if (method == QLatin1String("showLocal")) {
        auto showing = _showLocal(argument.toMap());
        co_await std::move(showing);
        co_return QVariant();
    }
    if (method == QLatin1String("storeNseKeys")) {
        // Only a notification extension reading pushed messages would need
        // the keys, and there is none here: they are not kept anywhere.
        co_return QVariant();
    }
    if (method == QLatin1String("ready"))
        co_return QVariant();
    // On false, OstrelPush::ensureToken() ends without a token and does not send "getToken".
    if (method == QLatin1String("requestPermission"))
        co_return QVariant(false); // no push service to ask for
    if (method == QLatin1String("getToken"))
        throw PushPlatformError(QStringLiteral("unavailable"), QStringLiteral("no push service on this desktop"));
    if (method == QLatin1String("apnsUsesSandbox"))
        co_return QVariant();
    throw PushPlatformError(QStringLiteral("unimplemented"), method);
}

void LinuxPushChannel::setHandler(Handler handler) {
    handler_ = std::move(handler);
}

void LinuxPushChannel::noteConversations(const UnreadConversations &conversations) {
    _withdraw(withdrawals_.noteConversations(conversations));
}

// `fields` refers to a temporary of invoke() that is gone once this coroutine first suspends, so
// it must be read in full before the co_await.
QCoro::Task<> LinuxPushChannel::_showLocal(const QVariantMap &fields) {
    LocalNotification notification{
        .title = fields.value(QStringLiteral("title")).toString(),
        .body = fields.value(QStringLiteral("body")).toString(),
        .jid = fields.value(QStringLiteral("jid")).toString(),
        .id = fields.value(QStringLiteral("id")).toString(),
    };
    // Copied because `notification` is moved away below, while the chat is still needed after the
    // answer.
    const QString jid = notification.jid;
    // Noted before the server answers, so that an unread count arriving
    // meanwhile counts for this notification.
    const bool alreadyRead = withdrawals_.shown(jid);
    // This object may be destroyed while the answer is awaited; the pointer is null then, and
    // members must not be touched.
    const QPointer<LinuxPushChannel> self(this);
    try {
        auto showing = notifications_->show(std::move(notification));
        co_await std::move(showing);
    } catch (...) {
        if (self)
            withdrawals_.forget(jid);
        // The caller of invoke() still learns of the failure.
        throw;
    }
    // shown() kept no entry for a chat already read, so no later change would withdraw this
    // notification; it has to go here.
    if (self && alreadyRead)
        _withdraw({jid});
}

void LinuxPushChannel::_withdraw(const QStringList &jids) {
    for (const QString &jid : jids)
        withdrawDetached(notifications_->withdraw(jid));
}

void LinuxPushChannel::_deliver(const QString &method, const QVariant &argument) const {
    // Calling an empty std::function would throw, so events without a handler are dropped.
    if (handler_)
        handler_(method, argument);
}

} // namespace ostrel
