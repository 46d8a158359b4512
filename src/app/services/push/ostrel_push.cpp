/*
 * Carries the program's notification calls to the push channel and native events back to
 * listeners. Calls whose answer does not matter share one path that logs platform failures; the
 * token and sandbox queries check the answer's type and fall back to a default. Registering a
 * listener installs the channel handler once and then sends "ready". Taps and replies pass through
 * queues, drained when an item arrives or a listener is set, while a resume without a listener is
 * dropped.
 */
#include "services/push/ostrel_push.h"

#include "vexal/log/log.h"

#include <QVariantMap>

#include <algorithm>

namespace ostrel {

namespace {

QString platformFailure(const PushPlatformError &error) {
    return error.code() + QLatin1Char(' ') + error.message();
}

bool isString(const QVariant &value) {
    // Tests the stored type, because QVariant::toString() would also turn the number 5 into "5".
    return value.typeId() == QMetaType::QString;
}

} // namespace

OstrelPush::OstrelPush(PushChannel &channel) : channel_(channel) {}

OstrelPush::~OstrelPush() {
    // Expires the handler's weak pointer, so a copy of the handler still held elsewhere does
    // nothing.
    lifetime_.reset();
    if (handlerInstalled_)
        channel_.setHandler({});
}

QCoro::Task<> OstrelPush::setBadge(qint64 count) {
    return _send(QStringLiteral("setBadge"), QVariant::fromValue<qint64>(std::max<qint64>(count, 0)));
}

QCoro::Task<> OstrelPush::setAppActive(bool active) {
    return _send(QStringLiteral("setAppActive"), QVariant(active));
}

QCoro::Task<> OstrelPush::showLocal(QString body, QString jid, QString id, QString title) {
    const QVariantMap notification{{QStringLiteral("title"), title},
                                   {QStringLiteral("body"), body},
                                   {QStringLiteral("jid"), jid},
                                   {QStringLiteral("id"), id}};
    // This is no coroutine: the map is handed on by value, so the locals may end when it returns.
    return _send(QStringLiteral("showLocal"), notification);
}

QCoro::Task<> OstrelPush::storeNseKeys(QString password, QString secret) {
    const QVariantMap keys{{QStringLiteral("secret"), secret}, {QStringLiteral("password"), password}};
    return _send(QStringLiteral("storeNseKeys"), keys);
}

QCoro::Task<> OstrelPush::_send(QString method, QVariant argument) {
    try {
        // `method` is copied rather than moved because the log line below still needs it.
        auto calling = channel_.invoke(method, std::move(argument));
        co_await std::move(calling);
    } catch (const PushPlatformError &error) {
        vexal::Log::current().warning(QStringLiteral("[push] ") + method + QStringLiteral(" failed: ")
                                      + platformFailure(error));
    }
}

QCoro::Task<std::optional<QString>> OstrelPush::ensureToken() {
    std::optional<QString> token;
    try {
        auto asking = channel_.invoke(QStringLiteral("requestPermission"));
        const QVariant granted = co_await std::move(asking);
        // An invalid answer or one of another type counts as a refusal.
        if (granted.typeId() == QMetaType::Bool && granted.toBool()) {
            auto fetching = channel_.invoke(QStringLiteral("getToken"));
            const QVariant answer = co_await std::move(fetching);
            if (isString(answer))
                token = answer.toString();
        }
    } catch (const PushPlatformError &error) {
        vexal::Log::current().warning(QStringLiteral("[push] native failed: ") + platformFailure(error));
        token.reset();
    }
    co_return token;
}

QCoro::Task<bool> OstrelPush::apnsUsesSandbox() {
    // Without an answer the token is taken to be a development one.
    bool sandbox = true;
    try {
        auto asking = channel_.invoke(QStringLiteral("apnsUsesSandbox"));
        const QVariant answer = co_await std::move(asking);
        // An empty answer, such as the Linux channel gives, keeps the default of true.
        if (answer.typeId() == QMetaType::Bool)
            sandbox = answer.toBool();
    } catch (const PushPlatformError &) {
    }
    co_return sandbox;
}

void OstrelPush::listenTaps(TapListener listener) {
    tapListener_ = std::move(listener);
    _ensureHandler();
    // Taps that waited for a listener go out now; with an empty listener they stay queued.
    _deliverTaps();
}

void OstrelPush::listenReplies(ReplyListener listener) {
    replyListener_ = std::move(listener);
    _ensureHandler();
    _deliverReplies();
}

void OstrelPush::listenSystemResume(ResumeListener listener) {
    // Set before the handler is installed: a resume is not queued, so one arriving without a
    // listener would be lost.
    resumeListener_ = std::move(listener);
    _ensureHandler();
}

void OstrelPush::_ensureHandler() {
    if (handlerInstalled_)
        return;
    // Set first, so a listen call made while the handler is being installed does not install it
    // again.
    handlerInstalled_ = true;
    // The handler must hold only a weak pointer; a shared one would keep the value alive past the
    // destructor's reset.
    const std::weak_ptr<int> alive = lifetime_;
    channel_.setHandler([this, alive](const QString &method, const QVariant &argument) {
        if (!alive.expired())
            _onNativeCall(method, argument);
    });
    // Sent after the handler is in place, so events that follow "ready" find it.
    _sendReady();
}

QCoro::Task<> OstrelPush::_sendReady() {
    try {
        auto announcing = channel_.invoke(QStringLiteral("ready"));
        co_await std::move(announcing);
    } catch (const std::exception &) {
        // A native side that missed "ready" still takes every other call.
    }
}

void OstrelPush::_onNativeCall(const QString &method, const QVariant &argument) {
    if (method == u"tapped") {
        _onTapped(argument);
    } else if (method == u"replied") {
        _onReplied(argument);
    } else if (method == u"systemResume") {
        // A copy: the listener may replace itself.
        if (const ResumeListener resume = resumeListener_)
            resume();
    }
}

void OstrelPush::_onTapped(const QVariant &argument) {
    if (!isString(argument) || argument.toString().isEmpty())
        return;
    // Every tap goes through the queue, even with a listener set, so it cannot overtake earlier
    // ones.
    pendingTaps_.append(argument.toString());
    _deliverTaps();
}

void OstrelPush::_onReplied(const QVariant &argument) {
    const QVariantMap reply = argument.toMap();
    const QVariant jid = reply.value(QStringLiteral("jid"));
    const QVariant text = reply.value(QStringLiteral("text"));
    if (!isString(jid) || jid.toString().isEmpty() || !isString(text))
        return;
    // " ok " is delivered as "ok"; a reply of spaces alone is dropped.
    const QString trimmed = text.toString().trimmed();
    if (trimmed.isEmpty())
        return;
    pendingReplies_.append({jid.toString(), trimmed});
    _deliverReplies();
}

// One at a time, in arrival order; a listener that goes away mid-way leaves
// the rest queued.
void OstrelPush::_deliverTaps() {
    while (tapListener_ && !pendingTaps_.isEmpty()) {
        // Copied for each tap: the listener may replace or clear tapListener_ while it runs, and
        // the loop then checks the new one.
        const TapListener listener = tapListener_;
        // The tap leaves the queue before the call, so a nested delivery started by the listener
        // does not repeat it.
        listener(pendingTaps_.takeFirst());
    }
}

void OstrelPush::_deliverReplies() {
    while (replyListener_ && !pendingReplies_.isEmpty()) {
        const ReplyListener listener = replyListener_;
        // Taken out as a copy, so `jid` and `text` stay valid if the queue changes during the
        // call.
        const auto [jid, text] = pendingReplies_.takeFirst();
        listener(jid, text);
    }
}

} // namespace ostrel
