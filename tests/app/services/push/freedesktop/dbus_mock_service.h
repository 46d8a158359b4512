#pragma once

#include <QDBusConnection>
#include <QList>
#include <QProcess>
#include <QString>
#include <QVariantList>

namespace ostrel::testing {

// A fake desktop service: python3-dbusmock running one of its templates.
// It records the calls it receives and emits signals on request, through
// its org.freedesktop.DBus.Mock interface. Stopped when destroyed.
class DbusMockService {
public:
    struct Options {
        QString templateName;  // e.g. "notification_daemon"
        QString busName;       // the name the template owns
        QString objectPath;    // the template's main object
        QString parameters;    // JSON for the template, or empty
        QString systemBusAddress; // run on this bus as the system bus, or on the session bus when empty
    };

    // Starts the service and waits until it owns its name on `bus`.
    DbusMockService(Options options, QDBusConnection bus);
    ~DbusMockService();
    DbusMockService(const DbusMockService &) = delete;
    DbusMockService &operator=(const DbusMockService &) = delete;

    bool isRunning() const { return running_; }

    // The arguments of every call of `method` received so far.
    QList<QVariantList> calls(const QString &method) const;
    // Emits a signal from the main object; each argument as its D-Bus type.
    bool emitSignal(const QString &interface, const QString &name, const QString &signature,
                    const QVariantList &arguments) const;
    // Stops the service, as when the desktop's daemon exits.
    void stop();

private:
    Options options_;
    QDBusConnection bus_;
    QProcess process_;
    bool running_ = false;
};

} // namespace ostrel::testing
