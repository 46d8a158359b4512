#pragma once

#include "data/network/notifier.h"

namespace ostrel {

// A bridge to nothing, for a client without a native notification side:
// shows nothing, has no token, and never reports anything back.
class SilentNotifier final : public Notifier {
public:
    QCoro::Task<> setBadge(qint64 count) override;
    QCoro::Task<> setAppActive(bool active) override;
    QCoro::Task<> showLocal(QString body, QString jid, QString id, QString title) override;
    QCoro::Task<> storeNseKeys(QString password, QString secret) override;
    QCoro::Task<std::optional<QString>> ensureToken() override;
    QCoro::Task<bool> apnsUsesSandbox() override;
    void listenTaps(TapListener listener) override;
    void listenReplies(ReplyListener listener) override;
    void listenSystemResume(ResumeListener listener) override;
};

} // namespace ostrel
