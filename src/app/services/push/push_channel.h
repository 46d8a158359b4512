#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

namespace ostrel {

// A call on the push channel that the platform failed, with the platform's
// error code and message.
class PushPlatformError : public std::runtime_error {
public:
    PushPlatformError(QString code, QString message)
        : std::runtime_error((code + QLatin1Char(' ') + message).toStdString()), code_(std::move(code)),
          message_(std::move(message)) {}

    const QString &code() const { return code_; }
    const QString &message() const { return message_; }

private:
    QString code_;
    QString message_;
};

// The named message channel "ostrel/push" between the program and the native
// side of notifications. Each call carries a method name and one argument.
//
// Program to native: "setBadge" (qint64 >= 0), "setAppActive" (bool),
// "showLocal" (QVariantMap of QString: "title", "body", "jid", "id"),
// "storeNseKeys" (QVariantMap of QString: "secret", "password"), "ready",
// "requestPermission" (answers bool), "getToken" (answers QString),
// "apnsUsesSandbox" (answers bool, or nothing).
//
// Native to program: "tapped" (QString jid), "replied" (QVariantMap with
// "jid" and "text"), "systemResume" (no argument).
class PushChannel {
public:
    static inline const QString kName = QStringLiteral("ostrel/push");

    using Handler = std::function<void(const QString &method, const QVariant &argument)>;

    virtual ~PushChannel() = default;

    // Sends a call to the native side and answers its result; an invalid
    // QVariant when it answers nothing. Throws PushPlatformError when the
    // platform fails the call; a method the native side does not know fails
    // with the code "unimplemented".
    virtual QCoro::Task<QVariant> invoke(QString method, QVariant argument = {}) = 0;
    // Calls from the native side go to `handler` from now on, on the Qt event
    // loop's thread; an empty handler drops them.
    virtual void setHandler(Handler handler) = 0;
};

} // namespace ostrel
