#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace ostrel {

// The program's side of the native notification bridge: local notifications,
// the app badge, the foreground flag, the keys of the notification extension,
// the push token, and what the native side reports back (taps, inline
// replies, system resume).
class Notifier {
public:
    using TapListener = std::function<void(const QString &jid)>;
    using ReplyListener = std::function<void(const QString &jid, const QString &text)>;
    using ResumeListener = std::function<void()>;

    virtual ~Notifier() = default;

    // A negative count is shown as 0.
    virtual QCoro::Task<> setBadge(qint64 count) = 0;
    virtual QCoro::Task<> setAppActive(bool active) = 0;
    // A notification whose tap reports `jid` and whose inline reply reports `jid` and the text.
    virtual QCoro::Task<> showLocal(QString body, QString jid, QString id, QString title) = 0;
    // Kept by the native side in the system's secure storage only.
    virtual QCoro::Task<> storeNseKeys(QString password, QString secret) = 0;
    // The device's push token once permission is granted, else none.
    virtual QCoro::Task<std::optional<QString>> ensureToken() = 0;
    // Whether the token belongs to the push service's development environment.
    virtual QCoro::Task<bool> apnsUsesSandbox() = 0;

    // Installing a listener also hands it what arrived before it was set.
    virtual void listenTaps(TapListener listener) = 0;
    virtual void listenReplies(ReplyListener listener) = 0;
    virtual void listenSystemResume(ResumeListener listener) = 0;
    // Starts taking what the native side reports before any listener is set
    // (installing a listener does this too). Once is enough.
    virtual void _ensureHandler() {}
};

} // namespace ostrel
