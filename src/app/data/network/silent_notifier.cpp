#include "data/network/silent_notifier.h"

namespace ostrel {

QCoro::Task<> SilentNotifier::setBadge(qint64) { co_return; }

QCoro::Task<> SilentNotifier::setAppActive(bool) { co_return; }

QCoro::Task<> SilentNotifier::showLocal(QString, QString, QString, QString) { co_return; }

QCoro::Task<> SilentNotifier::storeNseKeys(QString, QString) { co_return; }

QCoro::Task<std::optional<QString>> SilentNotifier::ensureToken() { co_return std::nullopt; }

// Without a native answer the token is taken to be a development one.
QCoro::Task<bool> SilentNotifier::apnsUsesSandbox() { co_return true; }

void SilentNotifier::listenTaps(TapListener) {}

void SilentNotifier::listenReplies(ReplyListener) {}

void SilentNotifier::listenSystemResume(ResumeListener) {}

} // namespace ostrel
