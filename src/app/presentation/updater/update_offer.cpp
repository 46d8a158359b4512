/*
 * Feeds the checker's findings into one stored release that the getters and open methods read. A
 * report comes in through the subscription made in setUpdater and passes to offer, which drops
 * known versions, stores the item and then signals. Until an item is stored, the text is empty and
 * the open methods do nothing.
 */
#include "presentation/updater/update_offer.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace ostrel {

UpdateOffer::UpdateOffer(QObject *parent)
    : UpdateOffer(&QDesktopServices::openUrl, QCoreApplication::applicationVersion(), parent) {}

UpdateOffer::UpdateOffer(UrlOpener openUrl, QString currentVersion, QObject *parent)
    : QObject(parent), openUrl_(std::move(openUrl)), currentVersion_(std::move(currentVersion)) {}

UpdateOffer::~UpdateOffer() = default;

void UpdateOffer::setUpdater(UpdateChecker *updater) {
    if (updater == subscription_.checker())
        return;
    // The stored item and the offered versions survive a change of updater, so a release already
    // shown is not offered again by the next one.
    subscription_ = {};
    if (updater)
        subscription_ = UpdaterSubscription(
            *updater, UpdaterListener{.updateFound = [this](const AppcastItem &item) { offer(item); }});
    Q_EMIT updaterChanged();
}

QString UpdateOffer::title() const {
    return QStringLiteral("Update available");
}

QString UpdateOffer::text() const {
    if (!item_)
        return {};
    return QStringLiteral("Version %1 is available (you have %2)").arg(item_->displayVersion(), currentVersion_);
}

bool UpdateOffer::hasReleaseNotes() const {
    return item_ && isSafeToOpen(item_->releaseNotesLink);
}

bool UpdateOffer::hasDownloadPage() const {
    return item_ && isSafeToOpen(item_->link);
}

void UpdateOffer::openReleaseNotes() {
    if (item_)
        _open(item_->releaseNotesLink);
}

void UpdateOffer::openDownloadPage() {
    if (item_)
        _open(item_->link);
}

void UpdateOffer::offer(const AppcastItem &item) {
    // An item without a version is keyed by its short version string: "" and "1.4.0" give the key
    // "1.4.0".
    const QString version = item.version.isEmpty() ? item.shortVersionString : item.version;
    if (offeredVersions_.contains(version))
        return;
    offeredVersions_.insert(version);
    item_ = item;
    // The item is stored before both signals, so slots that read text() get the new release.
    Q_EMIT offerChanged();
    Q_EMIT offered();
}

bool UpdateOffer::isSafeToOpen(const QUrl &url) {
    return url.isValid() && !url.isRelative() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void UpdateOffer::_open(const QUrl &url) {
    // The address comes from the feed: a file, a program's scheme or plain
    // http is never handed to the desktop.
    if (isSafeToOpen(url) && openUrl_)
        openUrl_(url);
}

} // namespace ostrel
