/*
 * Checks the badge that shows the application's version, starts an update check on a click and
 * shows the outcome for a short time. FakeUpdater stands on the other side: the badge calls its
 * checkNow(), and the tests send answers back through found(), upToDate() and failed(). A check
 * ends with an answer, a failure or the time-out, and a label that is shown falls back to Idle
 * after its own time. The timers are real, so waitUntil() and runFor() let time pass between
 * steps.
 */
#include "presentation/updater/version_badge.h"
#include "services/updater/update_check_error.h"
#include "services/updater/update_checker.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::waitUntil;

// An updater the test speaks for: its explicit checks answer nothing, or
// throw when told to.
class FakeUpdater : public UpdateChecker {
public:
    // The co_return makes this a coroutine, so the exception is kept in the task and reaches
    // whoever awaits it, not the plain call. The call is counted first, so failed starts count
    // too.
    QCoro::Task<> checkNow() override {
        ++checks;
        if (!failure.isEmpty())
            throw UpdateCheckError(failure);
        co_return;
    }

    void checking() { notifyChecking(); }
    void found(const QString &version) {
        AppcastItem item;
        item.version = version;
        notifyUpdateFound(item);
    }
    void upToDate() { notifyUpToDate(); }
    void failed(const QString &error) { notifyFailed(error); }

    int checks = 0;
    QString failure;
};

// Short stand-ins for the 45-second time-out and the 3-second label.
constexpr VersionBadgeTimings kTimings{.checkTimeout = 300ms, .feedbackDuration = 400ms};

class VersionBadgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        badge_ = std::make_unique<VersionBadge>(kTimings, [this](const QString &line) { log_ << line; });
        badge_->setUpdater(&updater_);
    }

    // badge_ is declared last and so destroyed first, before the updater it was given and the log
    // its callback writes to.
    FakeUpdater updater_;
    QStringList log_;
    std::unique_ptr<VersionBadge> badge_;
};

TEST_F(VersionBadgeTest, ShowsTheApplicationsVersion) {
    // The version is global to the process, so the test clears it at the end to leave none behind
    // for other tests.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0"));
    const VersionBadge badge;
    EXPECT_EQ(badge.version(), "1.4.0");
    EXPECT_FALSE(badge.checking());
    EXPECT_EQ(badge.feedbackText(), "");
    QCoreApplication::setApplicationVersion({});
}

TEST_F(VersionBadgeTest, AFoundUpdateShowsUpdateForAMoment) {
    badge_->check();
    EXPECT_TRUE(badge_->checking());
    EXPECT_EQ(updater_.checks, 1);

    updater_.found("1.5.0");

    EXPECT_FALSE(badge_->checking());
    EXPECT_EQ(badge_->feedback(), VersionBadge::Feedback::Hit);
    EXPECT_EQ(badge_->feedbackText(), "update!");
    waitUntil([this] { return badge_->feedback() == VersionBadge::Feedback::Idle; });
    EXPECT_EQ(badge_->feedbackText(), "");
    EXPECT_TRUE(log_.isEmpty());
}

TEST_F(VersionBadgeTest, NoAnswerWithinTheTimeOutShowsUpToDateForTheLabelsTime) {
    QElapsedTimer clock;
    clock.start();
    badge_->check();

    waitUntil([this] { return badge_->feedback() == VersionBadge::Feedback::Miss; });
    // Qt's coarse timers may fire a few per cent early.
    EXPECT_GE(clock.elapsed(), 270);
    EXPECT_FALSE(badge_->checking());
    EXPECT_EQ(badge_->feedbackText(), "up to date");

    // 200 ms is half of the 400 ms label time, so the label must still be up.
    runFor(200ms);
    EXPECT_EQ(badge_->feedbackText(), "up to date");
    waitUntil([this] { return badge_->feedback() == VersionBadge::Feedback::Idle; });
    EXPECT_FALSE(badge_->checking());
}

TEST_F(VersionBadgeTest, AnUpdateReportedSoonAfterUpToDateIsIgnored) {
    badge_->check();
    updater_.upToDate();
    ASSERT_EQ(badge_->feedbackText(), "up to date");

    // After 100 ms the 400 ms label is still showing, and a report that comes then must not
    // replace it.
    runFor(100ms);
    updater_.found("1.5.0");

    EXPECT_EQ(badge_->feedbackText(), "up to date");
    waitUntil([this] { return badge_->feedback() == VersionBadge::Feedback::Idle; });
    EXPECT_FALSE(badge_->checking());
}

TEST_F(VersionBadgeTest, AFailureDuringACheckStopsTheSpinnerWithoutALabel) {
    badge_->check();

    updater_.failed(QStringLiteral("could not fetch the feed"));

    EXPECT_FALSE(badge_->checking());
    EXPECT_EQ(badge_->feedback(), VersionBadge::Feedback::Idle);
    EXPECT_EQ(log_, QStringList({"[version_badge] sparkle error (no inline label): could not fetch the feed"}));
    // The time-out was cancelled with it: no late "up to date".
    runFor(400ms);
    EXPECT_EQ(badge_->feedback(), VersionBadge::Feedback::Idle);
}

TEST_F(VersionBadgeTest, AFailureAfterAnAnswerKeepsTheLabel) {
    badge_->check();
    updater_.found("1.5.0");

    updater_.failed(QStringLiteral("late"));

    EXPECT_EQ(badge_->feedbackText(), "update!");
    // The late failure is still logged, though it changes nothing on the badge.
    EXPECT_EQ(log_.size(), 1);
}

TEST_F(VersionBadgeTest, AClickWhileCheckingDoesNothing) {
    badge_->check();
    // With a second click at 150 ms, the first time-out still ends at 300 ms, so the label is
    // there at 150 + 200 = 350 ms. A restarted time-out would run until 450 ms and show no label
    // yet.
    runFor(150ms);

    badge_->check();

    EXPECT_EQ(updater_.checks, 1);
    EXPECT_TRUE(badge_->checking());
    // The first click's time-out still stands: it is not pushed back.
    runFor(200ms);
    EXPECT_EQ(badge_->feedbackText(), "up to date");
}

TEST_F(VersionBadgeTest, ACheckTheUpdaterStartsByItselfSpinsToo) {
    updater_.checking();
    EXPECT_TRUE(badge_->checking());

    updater_.upToDate();

    EXPECT_FALSE(badge_->checking());
    EXPECT_EQ(badge_->feedbackText(), "up to date");
    // The spinner came from the updater's own notice, so checkNow() was not called.
    EXPECT_EQ(updater_.checks, 0);
}

TEST_F(VersionBadgeTest, ACheckThatCannotBeStartedIsLoggedWithItsTrace) {
    updater_.failure = QStringLiteral("the appcast address must be an https address");

    badge_->check();
    waitUntil([this] { return !badge_->checking(); });

    ASSERT_EQ(log_.size(), 1);
    const QStringList lines = log_.first().split('\n');
    // The first line holds the message and the next begins the trace, whose text depends on the
    // platform and build, so it is only checked for not being blank.
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), "[version_badge] check invoke failed: the appcast address must be an https address");
    EXPECT_FALSE(lines[1].trimmed().isEmpty());
    EXPECT_EQ(badge_->feedback(), VersionBadge::Feedback::Idle);
    // A new click starts a new check.
    badge_->check();
    // failure is still set, so this check is bound to fail as well; the count of 2 shows that the
    // first failure did not block the next click.
    EXPECT_EQ(updater_.checks, 2);
}

TEST_F(VersionBadgeTest, AClosedBadgeHearsNothingMore) {
    badge_->check();
    badge_.reset();

    updater_.found("1.5.0");
    updater_.failed(QStringLiteral("late"));
    // 400 ms outlasts the 300 ms time-out, so a timer left over from the destroyed badge would
    // have fired by the end.
    runFor(400ms);

    EXPECT_TRUE(log_.isEmpty());
}

TEST_F(VersionBadgeTest, AnotherUpdaterReplacesTheFirst) {
    FakeUpdater other;
    badge_->setUpdater(&other);

    updater_.checking();
    EXPECT_FALSE(badge_->checking());
    other.checking();
    EXPECT_TRUE(badge_->checking());
}

} // namespace
} // namespace ostrel
