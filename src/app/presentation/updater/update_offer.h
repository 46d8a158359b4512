#pragma once

#include "services/updater/appcast.h"
#include "services/updater/update_checker.h"
#include "services/updater/updater_subscription.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace ostrel {

// The offer of a new release, which the window shows as a dialog: its
// version against the running one, and buttons that open the release notes
// or the download page in the browser. Each release found is offered once a
// run, whether the check was the user's or a scheduled one. Nothing is
// downloaded; only https pages are opened, and only on the user's click.
class UpdateOffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::UpdateChecker *updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text NOTIFY offerChanged)
    Q_PROPERTY(bool hasReleaseNotes READ hasReleaseNotes NOTIFY offerChanged)
    Q_PROPERTY(bool hasDownloadPage READ hasDownloadPage NOTIFY offerChanged)
public:
    using UrlOpener = std::function<bool(const QUrl &url)>;

    // Opens pages with QDesktopServices; the running version is the
    // application's.
    explicit UpdateOffer(QObject *parent = nullptr);
    UpdateOffer(UrlOpener openUrl, QString currentVersion, QObject *parent = nullptr);
    ~UpdateOffer() override;

    UpdateChecker *updater() const { return subscription_.checker(); }
    void setUpdater(UpdateChecker *updater);

    QString title() const;
    // "Version X is available (you have Y)"; "" before any offer.
    QString text() const;
    bool hasReleaseNotes() const;
    bool hasDownloadPage() const;

    // Only https pages of the offered release, on the user's click.
    Q_INVOKABLE void openReleaseNotes();
    Q_INVOKABLE void openDownloadPage();

    // The release found, unless it has been offered already in this run.
    void offer(const AppcastItem &item);

    // Whether a page of the feed may be opened: an absolute https address.
    static bool isSafeToOpen(const QUrl &url);

Q_SIGNALS:
    void updaterChanged();
    void offerChanged();
    // A new release to show.
    void offered();

private:
    void _open(const QUrl &url);

    UrlOpener openUrl_;
    QString currentVersion_;
    UpdaterSubscription subscription_;
    std::optional<AppcastItem> item_;
    QSet<QString> offeredVersions_;
};

} // namespace ostrel
