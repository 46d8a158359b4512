#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace ostrel {

// Tells when the computer wakes from sleep: logind's PrepareForSleep(false)
// on the system bus.
class LogindResumeWatch final : public QObject {
    Q_OBJECT

public:
    static inline const QString kService = QStringLiteral("org.freedesktop.login1");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/login1");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");

    explicit LogindResumeWatch(QDBusConnection systemBus, QObject *parent = nullptr);

    // Whether the signal is subscribed: false without a system bus.
    bool isWatching() const { return watching_; }

Q_SIGNALS:
    void resumed();

private Q_SLOTS:
    void _onPrepareForSleep(bool sleeping);

private:
    QDBusConnection bus_;
    bool watching_ = false;
};

} // namespace ostrel
