#pragma once

#include "data/network/notifier.h"
#include "services/push/push_channel.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

namespace ostrel {

// The program's side of the notification bridge over the channel
// "ostrel/push": sends local notifications, the badge, the foreground flag
// and the notification extension's keys to the native side, asks it for the
// push token, and hands what it reports (taps, inline replies, system resume)
// to the signed-in account. Taps and replies that arrive while no account
// listens wait for the next one.
//
// One per process; the channel must outlive it, and it must outlive the
// calls it starts.
class OstrelPush final : public Notifier {
public:
    explicit OstrelPush(PushChannel &channel);
    ~OstrelPush() override;

    OstrelPush(const OstrelPush &) = delete;
    OstrelPush &operator=(const OstrelPush &) = delete;

    QCoro::Task<> setBadge(qint64 count) override;
    QCoro::Task<> setAppActive(bool active) override;
    QCoro::Task<> showLocal(QString body, QString jid, QString id, QString title) override;
    QCoro::Task<> storeNseKeys(QString password, QString secret) override;
    QCoro::Task<std::optional<QString>> ensureToken() override;
    QCoro::Task<bool> apnsUsesSandbox() override;

    // An empty listener means none: later items are queued again.
    void listenTaps(TapListener listener) override;
    void listenReplies(ReplyListener listener) override;
    void listenSystemResume(ResumeListener listener) override;
    void _ensureHandler() override;

private:
    // Sends a call whose answer nobody needs; a platform failure is only logged.
    QCoro::Task<> _send(QString method, QVariant argument);
    QCoro::Task<> _sendReady();
    void _onNativeCall(const QString &method, const QVariant &argument);
    void _onTapped(const QVariant &argument);
    void _onReplied(const QVariant &argument);
    void _deliverTaps();
    void _deliverReplies();

    PushChannel &channel_;
    bool handlerInstalled_ = false;
    TapListener tapListener_;
    ReplyListener replyListener_;
    ResumeListener resumeListener_;
    QList<QString> pendingTaps_;
    QList<std::pair<QString, QString>> pendingReplies_;
    // The channel's handler checks this: calls after destruction reach nothing.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
