#pragma once

#include "services/updater/update_checker.h"
#include "services/updater/updater_subscription.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace ostrel {

// How long the badge waits for an answer, and shows it.
struct VersionBadgeTimings {
    std::chrono::milliseconds checkTimeout = std::chrono::seconds(45);
    std::chrono::milliseconds feedbackDuration = std::chrono::seconds(3);
};

// The version beside the conversation panel's title, which is also the
// button that checks for updates and shows the answer for a moment:
// "update!" or "up to date". While a check runs its icon spins and clicks are
// ignored; a check without an answer counts as up to date after the time-out;
// a failed one only stops the spinner (the updater's own offer tells the
// rest). One timer is pending at a time: the time-out or the label's end.
class VersionBadge : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::UpdateChecker *updater READ updater WRITE setUpdater NOTIFY updaterChanged)
    Q_PROPERTY(QString version READ version WRITE setVersion NOTIFY versionChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(Feedback feedback READ feedback NOTIFY feedbackChanged)
    Q_PROPERTY(QString feedbackText READ feedbackText NOTIFY feedbackChanged)
public:
    enum class Feedback { Idle, Hit, Miss };
    Q_ENUM(Feedback)

    using LineSink = std::function<void(const QString &line)>;

    // The version is the application's (QCoreApplication::applicationVersion).
    explicit VersionBadge(QObject *parent = nullptr);
    VersionBadge(VersionBadgeTimings timings, LineSink log, QObject *parent = nullptr);
    ~VersionBadge() override;

    UpdateChecker *updater() const { return subscription_.checker(); }
    // Listens to `updater` from now on (and no longer to the previous one).
    void setUpdater(UpdateChecker *updater);

    // "" until known; the view shows nothing then.
    QString version() const { return version_; }
    void setVersion(const QString &version);

    bool checking() const { return checking_; }
    Feedback feedback() const { return feedback_; }
    // "update!", "up to date" or "".
    QString feedbackText() const;

    // The click: starts a check unless one is running.
    Q_INVOKABLE void check();

Q_SIGNALS:
    void updaterChanged();
    void versionChanged();
    void checkingChanged();
    void feedbackChanged();

private:
    enum class Pending { Nothing, CheckTimeout, FeedbackReset };

    QCoro::Task<> _invokeCheck(QPointer<UpdateChecker> updater);
    void _onChecking();
    void _finishCheck(Feedback feedback);
    void _stopCheckingSilently();
    void _armTimer(Pending what, std::chrono::milliseconds after);
    void _cancelTimer();
    void _onTimer();
    void _setChecking(bool checking);
    void _setFeedback(Feedback feedback);
    void _log(const QString &line) const;

    VersionBadgeTimings timings_;
    LineSink log_;
    UpdaterSubscription subscription_;
    QString version_;
    bool checking_ = false;
    Feedback feedback_ = Feedback::Idle;
    QTimer timer_;
    Pending pending_ = Pending::Nothing;
};

} // namespace ostrel
