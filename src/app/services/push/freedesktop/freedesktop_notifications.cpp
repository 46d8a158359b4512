/*
 * Keeps at most one desktop notification per chat, over asynchronous D-Bus calls. The chat's entry
 * holds the server's id, whether a Notify call is under way, and what to do after it: show a newer
 * notification or withdraw. show drives the calls, while withdraw and the close signal only leave
 * a mark when one is running. Signals from the server are matched to chats by id. After a wait the
 * object may be gone, so coroutines check a guarded pointer before they touch members.
 */
#include "services/push/freedesktop/freedesktop_notifications.h"

#include "ostrel/build_config.h"
#include "services/push/push_channel.h"

#include <QCoro/QCoroDBus>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <utility>

namespace ostrel {
namespace {

const QString kDefaultAction = QStringLiteral("default");
const QString kInlineReply = QStringLiteral("inline-reply");

PushPlatformError platformError(const QDBusError &error) {
    return PushPlatformError(error.name(), error.message());
}

} // namespace

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent), bus_(std::move(bus)) {
    // Bound to the server's name: signals of whichever process owns it, now
    // or after it starts.
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                 SLOT(_onActionInvoked(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationReplied"), this,
                 SLOT(_onNotificationReplied(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                 SLOT(_onActivationToken(uint, QString)));
    bus_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                 SLOT(_onNotificationClosed(uint, uint)));
}

QCoro::Task<> FreedesktopNotifications::show(LocalNotification notification) {
    const QString jid = notification.jid;
    if (chats_[jid].sending) {
        // The chat's id is not known until the call under way answers: show
        // this one after it, as its replacement.
        chats_[jid].next = std::move(notification);
        // A newer notification overrides a withdrawal asked for earlier during the same call.
        chats_[jid].withdrawAfter = false;
        co_return;
    }
    const QPointer<FreedesktopNotifications> self(this);
    chats_[jid].sending = true;
    std::optional<LocalNotification> current = std::move(notification);
    std::exception_ptr failure;
    // Each round sends one notification over the chat's current id, then takes the one left
    // waiting. A later arrival overwrites the waiting one: if B and C come while A is being sent,
    // only C follows and replaces A. The entry cannot vanish meanwhile, as withdraw and
    // _onNotificationClosed keep it while `sending` is set.
    while (current && !failure) {
        uint id = 0;
        try {
            id = co_await _notify(*current, chats_[jid].id);
        } catch (...) {
            // Kept and rethrown at the end, so that `sending` is cleared first; otherwise later
            // notifications of the chat would wait for good.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        ChatNotification &chat = chats_[jid];
        if (!failure)
            chat.id = id;
        current = std::exchange(chat.next, std::nullopt);
    }
    // Must come before the withdrawal below, which would otherwise just set its mark again and
    // close nothing.
    chats_[jid].sending = false;
    if (std::exchange(chats_[jid].withdrawAfter, false)) {
        auto closing = withdraw(jid);
        co_await std::move(closing);
    } else if (chats_[jid].id == 0) {
        chats_.remove(jid);
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> FreedesktopNotifications::withdraw(QString jid) {
    const auto it = chats_.find(jid);
    if (it == chats_.end())
        co_return;
    if (it->sending) {
        it->next.reset();
        it->withdrawAfter = true;
        co_return;
    }
    // Copied before the erase, which invalidates the iterator. With the entry gone before the
    // close call, the server's closing signal finds no chat and `closed` is not emitted for a
    // withdrawal.
    const uint id = it->id;
    chats_.erase(it);
    activationTokens_.remove(id);
    if (id != 0) {
        auto closing = _close(id);
        co_await std::move(closing);
    }
}

QString FreedesktopNotifications::escapeMarkup(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    // A single pass over the input keeps the ampersands of inserted entities from being escaped
    // again.
    for (QChar c : text) {
        if (c == QLatin1Char('&'))
            escaped += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            escaped += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

QCoro::Task<QStringList> FreedesktopNotifications::_capabilities() {
    if (capabilities_)
        co_return *capabilities_;
    const QPointer<FreedesktopNotifications> self(this);
    QDBusPendingReply<QStringList> reply = bus_.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")));
    co_await reply;
    if (reply.isError())
        throw platformError(reply.error());
    // The reply lives in the coroutine, so it can be returned even when the object is gone and
    // nothing can be cached.
    if (self)
        capabilities_ = reply.value();
    co_return reply.value();
}

// The reference stays valid across the waits because show holds the notification in its own
// coroutine until this one ends.
QCoro::Task<uint> FreedesktopNotifications::_notify(const LocalNotification &notification, uint replacesId) {
    const QPointer<FreedesktopNotifications> self(this);
    auto asking = _capabilities();
    const QStringList capabilities = co_await std::move(asking);
    // The 0 is never stored: show checks the object again before it uses the id.
    if (!self)
        co_return 0u;
    const bool inlineReply = capabilities.contains(kInlineReply);
    // The list alternates an action's key and its label.
    QStringList actions{kDefaultAction, QStringLiteral("Open")};
    QVariantMap hints{
        {QStringLiteral("desktop-entry"), QLatin1String(build_config::kAppId)},
        {QStringLiteral("category"), QStringLiteral("im.received")},
    };
    if (inlineReply) {
        actions << kInlineReply << QStringLiteral("Reply");
        hints.insert(QStringLiteral("x-kde-reply-placeholder-text"), QStringLiteral("Write a reply…"));
    }
    const QString body = capabilities.contains(QStringLiteral("body-markup")) ? escapeMarkup(notification.body)
                                                                              : notification.body;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // An id of 0 asks for a new notification, any other replaces that one. The timeout of -1
    // leaves the duration to the server, and qint32 fixes the argument's D-Bus type.
    call << QStringLiteral("Ostrel") << replacesId << QStringLiteral("ostrel") << notification.title << body
         << actions << hints << qint32(-1);
    QDBusPendingReply<uint> reply = bus_.asyncCall(call);
    co_await reply;
    if (reply.isError()) {
        // Another server may answer the next call, with other capabilities.
        if (self)
            capabilities_.reset();
        throw platformError(reply.error());
    }
    co_return reply.value();
}

QCoro::Task<> FreedesktopNotifications::_close(uint id) {
    QDBusPendingReply<> reply = bus_.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification")) << id);
    co_await reply;
    if (reply.isError())
        throw platformError(reply.error());
}

QString FreedesktopNotifications::_jidOf(uint id) const {
    // A chat whose first call is still under way also has id 0, so a search for 0 could name the
    // wrong chat.
    if (id == 0)
        return {};
    for (auto it = chats_.cbegin(); it != chats_.cend(); ++it) {
        if (it->id == id)
            return it.key();
    }
    return {};
}

void FreedesktopNotifications::_onActionInvoked(uint id, const QString &action) {
    if (action != kDefaultAction)
        return;
    const QString jid = _jidOf(id);
    if (jid.isEmpty())
        return; // another app's notification
    // Under Wayland a window takes focus only with the token the server
    // handed over for this activation.
    const QString token = activationTokens_.take(id);
    if (!token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    Q_EMIT tapped(jid);
}

void FreedesktopNotifications::_onNotificationReplied(uint id, const QString &text) {
    const QString jid = _jidOf(id);
    if (!jid.isEmpty())
        Q_EMIT replied(jid, text);
}

void FreedesktopNotifications::_onActivationToken(uint id, const QString &token) {
    // Servers signal about the notifications of other apps too; their tokens are not kept.
    if (!_jidOf(id).isEmpty())
        activationTokens_.insert(id, token);
}

void FreedesktopNotifications::_onNotificationClosed(uint id, uint /*reason*/) {
    const QString jid = _jidOf(id);
    if (jid.isEmpty())
        return;
    activationTokens_.remove(id);
    ChatNotification &chat = chats_[jid];
    if (chat.sending) {
        chat.id = 0; // the call under way shows a new one
        return;
    }
    // Removed before the signal, so a slot that shows the chat again starts with a fresh entry.
    chats_.remove(jid);
    Q_EMIT closed(jid);
}

} // namespace ostrel
