/*
 * Sends listeners a made-up release on demand and answers a check request by merely counting it,
 * so the returned task finishes without any event.
 */
#include "services/updater/sample_updater.h"

namespace ostrel {

void SampleUpdater::reportRelease(const QString &version) {
    AppcastItem item;
    item.title = QStringLiteral("Ostrel ") + version;
    item.version = version;
    item.releaseNotesLink = QUrl(QStringLiteral("https://ostrel.chat/releases/") + version);
    item.link = QUrl(QStringLiteral("https://ostrel.chat/download"));
    notifyUpdateFound(item);
}

QCoro::Task<> SampleUpdater::checkNow() {
    ++checksRequested_;
    co_return;
}

} // namespace ostrel
