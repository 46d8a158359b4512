#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

namespace ostrel::testing {

// A D-Bus daemon of the test's own, standing in for the system bus: its
// address goes to the fake system services, and a connection to it to the
// code under test. Stopped when destroyed.
class PrivateBus {
public:
    explicit PrivateBus(QString connectionName);
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the daemon did not start.
    const QString &address() const { return address_; }
    QDBusConnection connection() const;

private:
    QString connectionName_;
    QProcess daemon_;
    QString address_;
};

} // namespace ostrel::testing
