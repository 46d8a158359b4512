/*
 * Starts a dbus-daemon as a child process, reads its address from the line it prints and connects
 * to it under the given name.
 */
#include "private_bus.h"

#include <utility>

namespace ostrel::testing {

PrivateBus::PrivateBus(QString connectionName) : connectionName_(std::move(connectionName)) {
    // A session-type bus (no system policy), which is all a test needs.
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    daemon_.setReadChannel(QProcess::StandardOutput);
    if (!daemon_.waitForStarted(5000))
        return;
    // Output may come in pieces, so this waits for a whole line. Five seconds of silence or the
    // daemon's end leave the loop.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (!address_.isEmpty())
        QDBusConnection::connectToBus(address_, connectionName_);
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(connectionName_);
    daemon_.terminate();
    daemon_.waitForFinished(5000);
}

QDBusConnection PrivateBus::connection() const {
    return QDBusConnection(connectionName_);
}

} // namespace ostrel::testing
