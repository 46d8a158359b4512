/*
 * Runs the badge as a small state machine made of a checking flag, a feedback value and one timer
 * with a note of what it is pending for. Clicks enter through check and the updater's reports
 * through the subscription; results from both end in _finishCheck, which shows the label and arms
 * the timer that clears it.
 */
#include "presentation/updater/version_badge.h"

#include "services/updater/stack_trace.h"
#include "vexal/error_description.h"

#include <QCoreApplication>
#include <QTextStream>

namespace ostrel {

VersionBadge::VersionBadge(QObject *parent) : VersionBadge(VersionBadgeTimings{}, {}, parent) {}

VersionBadge::VersionBadge(VersionBadgeTimings timings, LineSink log, QObject *parent)
    : QObject(parent), timings_(timings), log_(std::move(log)), version_(QCoreApplication::applicationVersion()) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &VersionBadge::_onTimer);
}

VersionBadge::~VersionBadge() {
    _cancelTimer();
}

void VersionBadge::setUpdater(UpdateChecker *updater) {
    if (updater == subscription_.checker())
        return;
    subscription_ = {};
    if (updater) {
        subscription_ = UpdaterSubscription(*updater, UpdaterListener{
            .checking = [this] { _onChecking(); },
            .updateFound = [this](const AppcastItem &) { _finishCheck(Feedback::Hit); },
            .upToDate = [this] { _finishCheck(Feedback::Miss); },
            .failed =
                [this](const QString &error) {
                    _log(QStringLiteral("[version_badge] sparkle error (no inline label): ") + error);
                    // While a label is shown the timer is pending to clear it; stopping it here
                    // would leave the label up.
                    if (feedback_ == Feedback::Idle)
                        _stopCheckingSilently();
                },
        });
    }
    Q_EMIT updaterChanged();
}

void VersionBadge::setVersion(const QString &version) {
    if (version == version_)
        return;
    version_ = version;
    Q_EMIT versionChanged();
}

QString VersionBadge::feedbackText() const {
    switch (feedback_) {
    case Feedback::Hit:
        return QStringLiteral("update!");
    case Feedback::Miss:
        return QStringLiteral("up to date");
    case Feedback::Idle:
        break;
    }
    return {};
}

void VersionBadge::check() {
    if (checking_)
        return;
    _setChecking(true);
    // Needed before the call, since _finishCheck ignores results while a label is still shown.
    _setFeedback(Feedback::Idle);
    // Armed before the call, which runs at once up to its first wait: a result reported during it
    // re-arms the timer for the label, and arming afterwards would overwrite that. It also
    // replaces the pending reset of an earlier label.
    _armTimer(Pending::CheckTimeout, timings_.checkTimeout);
    _invokeCheck(subscription_.checker());
}

QCoro::Task<> VersionBadge::_invokeCheck(QPointer<UpdateChecker> updater) {
    if (!updater)
        co_return; // nothing to ask: the time-out answers
    // The badge may be destroyed during the wait, so the guard and a copy of the sink live in the
    // coroutine and a failure can still be logged.
    const QPointer<VersionBadge> self(this);
    const LineSink log = log_;
    std::exception_ptr failure;
    try {
        auto checking = updater->checkNow();
        co_await std::move(checking);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString line = QStringLiteral("[version_badge] check invoke failed: ") + vexal::describeError(failure) +
                         QLatin1Char('\n') + stackTraceOf(failure);
    if (self)
        self->_log(line);
    else if (log)
        log(line);
    else
        QTextStream(stdout) << line << Qt::endl;
    if (self)
        self->_setChecking(false);
}

void VersionBadge::_onChecking() {
    // Also for the checks the updater starts by itself.
    _setChecking(true);
}

void VersionBadge::_finishCheck(Feedback feedback) {
    // The first result wins: a second report while the label is up neither changes it nor prolongs
    // it.
    if (feedback_ != Feedback::Idle)
        return;
    _cancelTimer();
    _setChecking(false);
    _setFeedback(feedback);
    _armTimer(Pending::FeedbackReset, timings_.feedbackDuration);
}

void VersionBadge::_stopCheckingSilently() {
    _cancelTimer();
    _setChecking(false);
}

void VersionBadge::_armTimer(Pending what, std::chrono::milliseconds after) {
    pending_ = what;
    timer_.start(after);
}

void VersionBadge::_cancelTimer() {
    pending_ = Pending::Nothing;
    timer_.stop();
}

void VersionBadge::_onTimer() {
    // Cleared before acting, because _finishCheck arms the timer again and clearing later would
    // wipe the new purpose.
    const Pending what = std::exchange(pending_, Pending::Nothing);
    switch (what) {
    case Pending::CheckTimeout:
        // A check whose call failed has cleared the flag but left the timer running; it then ends
        // without a label.
        if (checking_)
            _finishCheck(Feedback::Miss);
        break;
    case Pending::FeedbackReset:
        _setFeedback(Feedback::Idle);
        // A check the updater began while the label was up has set the flag, and its result was
        // ignored, so the flag is cleared here.
        _setChecking(false);
        break;
    case Pending::Nothing:
        break;
    }
}

void VersionBadge::_setChecking(bool checking) {
    if (checking == checking_)
        return;
    checking_ = checking;
    Q_EMIT checkingChanged();
}

void VersionBadge::_setFeedback(Feedback feedback) {
    if (feedback == feedback_)
        return;
    feedback_ = feedback;
    Q_EMIT feedbackChanged();
}

void VersionBadge::_log(const QString &line) const {
    if (log_)
        log_(line);
    else
        QTextStream(stdout) << line << Qt::endl;
}

} // namespace ostrel
