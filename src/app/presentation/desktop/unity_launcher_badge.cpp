#include "presentation/desktop/unity_launcher_badge.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

#include <utility>

namespace ostrel {

UnityLauncherBadge::UnityLauncherBadge(QString appUri) : appUri_(std::move(appUri)), path_(objectPath(appUri_)) {}

bool UnityLauncherBadge::setCount(qint64 count) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(path_, kInterface, QStringLiteral("Update"));
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue<qint64>(count)},
        {QStringLiteral("count-visible"), count > 0},
    };
    signal << appUri_ << properties;
    return bus.send(signal);
}

QString UnityLauncherBadge::objectPath(const QString &appUri) {
    // Readers accept any path; the custom is a stable one per app, numbered
    // with GLib's string hash (h * 33 + c from 5381 over signed bytes).
    quint32 hash = 5381;
    for (char byte : appUri.toUtf8())
        hash = hash * 33 + static_cast<quint32>(static_cast<signed char>(byte));
    return QStringLiteral("/com/canonical/unity/launcherentry/%1").arg(hash);
}

} // namespace ostrel
