#include "data/local/secret_service_probe.h"

#include "vexal/async/completion.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <memory>
#include <optional>

namespace ostrel {

namespace {

const QString secretServiceName = QStringLiteral("org.freedesktop.secrets");

// One call to the bus daemon itself; none when it fails or does not answer in time.
QCoro::Task<std::optional<QVariant>> askBus(QDBusConnection bus, QString method, QVariantList arguments,
                                            std::chrono::milliseconds timeLimit) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                       QStringLiteral("/org/freedesktop/DBus"),
                                                       QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(arguments);
    // The bus library ends the call with an error reply at the time limit.
    const QDBusPendingCall pending = bus.asyncCall(call, static_cast<int>(timeLimit.count()));
    vexal::Completion<std::optional<QVariant>> answer;
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(pending);
    QObject::connect(watcher.get(), &QDBusPendingCallWatcher::finished, watcher.get(),
                     [answer](QDBusPendingCallWatcher *finished) mutable {
                         const QDBusMessage reply = finished->reply();
                         std::optional<QVariant> value;
                         if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                             value = reply.arguments().constFirst();
                         // Resumes the waiter from the event loop, not inside
                         // the signal of the watcher it is about to delete.
                         QTimer::singleShot(0, [answer, value]() mutable { answer.complete(value); });
                     });
    co_return co_await answer;
}

} // namespace

QCoro::Task<SecretServiceReach> probeSecretService(std::chrono::milliseconds timeLimit) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return SecretServiceReach::noBus;

    auto asking = askBus(bus, QStringLiteral("NameHasOwner"), {secretServiceName}, timeLimit);
    const std::optional<QVariant> owned = co_await std::move(asking);
    if (!owned || owned->toBool())
        co_return SecretServiceReach::reachable;

    auto listing = askBus(bus, QStringLiteral("ListActivatableNames"), {}, timeLimit);
    const std::optional<QVariant> startable = co_await std::move(listing);
    if (!startable || startable->toStringList().contains(secretServiceName))
        co_return SecretServiceReach::reachable;
    co_return SecretServiceReach::notOnBus;
}

} // namespace ostrel
