#pragma once

#include "services/updater/appcast_fetcher.h"
#include "services/updater/update_checker.h"

#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

// What the updater is built with; the defaults are the program's.
struct AppUpdaterSetup {
    // The appcast address, read again for every explicit check (the build
    // setting, or its environment override).
    std::function<QString()> feedAddress;
    // The running version; the application's version when empty.
    QString currentVersion;
    std::chrono::milliseconds checkInterval = std::chrono::hours(8);
    FeedFetchLimits limits;
    // Tests only: the certificate authorities their local feed server uses.
    QList<QSslCertificate> trustOnlyForTests;
    // Where log lines go; standard output when empty.
    std::function<void(const QString &line)> log;
};

// Tells the user about new releases on Linux: reads the appcast feed, compares
// its newest release with the running version and reports to its listeners.
// Checks once at start, every 8 hours, and when the user asks. It only
// announces: it never downloads or runs anything (the offer of a new release
// lets the user open its pages in the browser).
class AppUpdater : public UpdateChecker {
    Q_OBJECT
public:
    explicit AppUpdater(QObject *parent = nullptr);
    explicit AppUpdater(AppUpdaterSetup setup, QObject *parent = nullptr);
    ~AppUpdater() override;

    // Points the updater at the feed, schedules the checks and starts one in
    // the background. Failures are logged, never thrown: start-up goes on.
    void init();

    // Points the updater at the feed again and checks at once; throws
    // UpdateCheckError when the check fails.
    QCoro::Task<> checkNow() override;

    QUrl feedUrl() const { return feedUrl_; }

private:
    void _setFeedUrl();
    void _startBackgroundCheck();
    QCoro::Task<> _backgroundCheck();
    QCoro::Task<> _check();
    void _log(const QString &line) const;

    AppUpdaterSetup setup_;
    AppcastFetcher fetcher_;
    QTimer schedule_;
    QUrl feedUrl_;
    // Cleared first thing on destruction: checks still under way when the
    // updater goes away stop there.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ostrel
