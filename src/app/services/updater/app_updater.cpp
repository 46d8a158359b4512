/*
 * Start-up, the timer and the user's request all end in _check(), which fetches the feed, parses
 * it, compares versions and tells the listeners. The background path catches and logs what
 * _check() throws, while checkNow() lets it reach its caller. The updater may be destroyed while a
 * fetch is awaited, so the coroutines keep their own copy of the shared alive_ flag and look at it
 * before touching members again.
 */
#include "services/updater/app_updater.h"

#include "build_settings.h"
#include "services/updater/stack_trace.h"
#include "services/updater/update_check_error.h"
#include "vexal/error_description.h"

#include <QCoreApplication>
#include <QTextStream>

namespace ostrel {

namespace {

AppUpdaterSetup withDefaults(AppUpdaterSetup setup) {
    if (!setup.feedAddress)
        setup.feedAddress = &BuildSettings::appcastUrl;
    if (setup.currentVersion.isEmpty())
        setup.currentVersion = QCoreApplication::applicationVersion();
    return setup;
}

} // namespace

AppUpdater::AppUpdater(QObject *parent) : AppUpdater(AppUpdaterSetup{}, parent) {}

// setup_ is declared before fetcher_, so the fetcher is built from the completed setup.
AppUpdater::AppUpdater(AppUpdaterSetup setup, QObject *parent)
    : UpdateChecker(parent), setup_(withDefaults(std::move(setup))),
      fetcher_(setup_.limits, setup_.trustOnlyForTests) {
    schedule_.setTimerType(Qt::CoarseTimer);
    connect(&schedule_, &QTimer::timeout, this, &AppUpdater::_startBackgroundCheck);
}

// The body runs before the members are destroyed. Destroying fetcher_ ends its pending reply, and
// a coroutine that wakes because of it must already find the flag false.
AppUpdater::~AppUpdater() {
    *alive_ = false;
}

void AppUpdater::init() {
    try {
        _setFeedUrl();
        // Reached only with an accepted address: when _setFeedUrl() throws, the timer stays off
        // and no background check runs.
        schedule_.start(setup_.checkInterval);
        _startBackgroundCheck();
    } catch (...) {
        const auto error = std::current_exception();
        _log(QStringLiteral("[updater] init failed: ") + vexal::describeError(error) + QLatin1Char('\n') +
             stackTraceOf(error));
    }
}

void AppUpdater::_setFeedUrl() {
    const QUrl url(setup_.feedAddress().trimmed(), QUrl::StrictMode);
    AppcastFetcher::requireHttps(url);
    // Assigned last, so a refused address leaves the former one in place.
    feedUrl_ = url;
}

void AppUpdater::_startBackgroundCheck() {
    // The returned task is dropped and the coroutine runs on by itself, so _backgroundCheck() has
    // to catch its own failures.
    _backgroundCheck();
}

QCoro::Task<> AppUpdater::_backgroundCheck() {
    const auto alive = alive_;
    QString failure;
    try {
        auto check = _check();
        co_await std::move(check);
    } catch (...) {
        failure = vexal::describeError(std::current_exception());
    }
    // Nothing is logged for a check cut short by the updater going away.
    if (!failure.isEmpty() && *alive)
        _log(QStringLiteral("[updater] check failed: ") + failure);
}

QCoro::Task<> AppUpdater::checkNow() {
    _setFeedUrl();
    auto check = _check();
    co_await std::move(check);
}

QCoro::Task<> AppUpdater::_check() {
    const auto alive = alive_;
    notifyChecking();
    QByteArray feed;
    std::exception_ptr failure;
    try {
        auto fetching = fetcher_.fetch(feedUrl_);
        feed = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure was only stored above, because the listeners are members and may be told of it
    // only once the updater is known to exist.
    if (!*alive)
        throw UpdateCheckError(QStringLiteral("the check was cancelled"));
    try {
        if (failure)
            std::rethrow_exception(failure);
        const Appcast appcast = Appcast::fromXml(feed);
        const auto current = ReleaseVersion::fromString(setup_.currentVersion);
        if (!current)
            throw UpdateCheckError(
                QStringLiteral("the running version \"%1\" cannot be compared").arg(setup_.currentVersion));
        const auto newest = appcast.newest();
        // newest() returns only items with a readable version, so the inner dereference holds. The
        // comparison is strict: running 1.4.0 against a feed whose newest is 1.4.0 or 1.4.0-rc1
        // reports up to date.
        if (newest && *newest->releaseVersion() > *current)
            notifyUpdateFound(*newest);
        else
            notifyUpToDate();
    } catch (...) {
        notifyFailed(vexal::describeError(std::current_exception()));
        throw;
    }
}

void AppUpdater::_log(const QString &line) const {
    if (setup_.log)
        setup_.log(line);
    else
        QTextStream(stdout) << line << Qt::endl;
}

} // namespace ostrel
