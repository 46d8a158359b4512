/*
 * Checks the token bucket in RateLimiter: a burst of fifty, a refill of one token every 10 ms, and
 * callers served in the order they came. Most tests use a ManualClock, which moves only through
 * advance or a wait of the limiter, so token counts are exact and the recorded sleeps show how
 * long it chose to wait. One test uses real time to show that waiting does not block the event
 * loop. The helpers spend tokens through canSend, so counting tokens also uses them up.
 */
#include "vexal/log/log.h"
#include "vexal/performance/rate_limiter.h"

#include "manual_clock.h"
#include "run_task.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using ostrel::testing::runTask;
using vexal::Log;
using vexal::RateLimiter;
using vexal::testing::ManualClock;

namespace {

// Tokens there right now; takes them all.
int drain(RateLimiter &limiter) {
    int taken = 0;
    // The cap ends the loop when canSend never refuses, as with a disabled limiter.
    while (taken < 1000 && runTask(limiter.canSend()))
        ++taken;
    return taken;
}

// Asks exactly count times and carries on after a refusal, so the result is the number granted,
// not the position of the first refusal.
int take(RateLimiter &limiter, int count) {
    int taken = 0;
    for (int i = 0; i < count; ++i)
        taken += runTask(limiter.canSend()) ? 1 : 0;
    return taken;
}

QCoro::Task<void> waitUntil(std::function<bool()> done) {
    while (!done())
        co_await QCoro::sleepFor(1ms);
}

// The name is taken by value to survive the suspension; the limiter and the order list are
// references and must outlive the task.
QCoro::Task<void> waitAndRecord(RateLimiter &limiter, std::vector<std::string> &order, std::string name) {
    co_await limiter.waitForToken();
    order.push_back(std::move(name));
}

QCoro::Task<void> askAndRecord(RateLimiter &limiter, std::vector<std::string> &order, std::string name) {
    const bool granted = co_await limiter.canSend();
    order.push_back(name + (granted ? " granted" : " refused"));
}

TEST(RateLimiter, BurstOfFiftyPassesThenTheNextWaitsTenMilliseconds) {
    std::vector<std::string> lines;
    Log log([&](std::string_view line) { lines.emplace_back(line); });
    auto clock = std::make_shared<ManualClock>();
    RateLimiter limiter(clock);

    EXPECT_EQ(take(limiter, 60), 50);
    EXPECT_TRUE(clock->sleeps.empty());

    runTask(limiter.waitForToken());
    // At a hundred tokens a second, an empty bucket is one token short for 1000 / 100 = 10 ms.
    EXPECT_EQ(clock->sleeps, std::vector{10ms});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Rate limit: waiting 10ms for token"), std::string::npos) << lines[0];
    // The token it waited for is spent.
    EXPECT_FALSE(runTask(limiter.canSend()));
}

TEST(RateLimiter, RefillsAHundredTokensASecondUpToFifty) {
    struct Case {
        const char *name;
        int spent;                                // taken before time moves
        std::vector<std::chrono::nanoseconds> steps; // time moved on in these steps
        int available;
    };
    // Twenty steps of 1.5 ms make 30 ms and so 3 tokens; cutting each step down to 1 ms would give
    // only 20 ms and 2 tokens. With 45 of 50 spent, 5 remain, and 100 ms adds 10 to make 15.
    const std::vector<Case> cases{
        {"no time passed", 50, {}, 0},
        {"ten milliseconds give one token", 50, {10ms}, 1},
        {"nine milliseconds are not enough", 50, {9ms}, 0},
        {"halves add up", 50, {5ms, 5ms}, 1},
        {"fractions of a millisecond are not lost", 50, std::vector<std::chrono::nanoseconds>(20, 1500us), 3},
        {"a long pause fills the bucket only", 50, {10s}, 50},
        {"refill adds to what is left", 45, {100ms}, 15},
        {"a full bucket stays full", 0, {1s}, 50},
    };
    for (const Case &c : cases) {
        auto clock = std::make_shared<ManualClock>();
        RateLimiter limiter(clock);
        ASSERT_EQ(take(limiter, c.spent), c.spent) << c.name;
        // Ask on every step, as a busy sender would, so every step refills.
        int taken = 0;
        for (const auto step : c.steps) {
            clock->advance(step);
            taken += drain(limiter);
        }
        // Covers the cases without steps. After a step the bucket has just been emptied, so this
        // adds nothing there.
        taken += drain(limiter);
        EXPECT_EQ(taken, c.available) << c.name;
    }
}

TEST(RateLimiter, WaitersAreServedInTheOrderTheyCame) {
    auto clock = std::make_shared<ManualClock>();
    RateLimiter limiter(clock);
    drain(limiter);

    std::vector<std::string> order;
    std::vector<QCoro::Task<void>> callers;
    // Each task runs as soon as it is called, up to its first suspension, so the order of these
    // calls is the order of arrival.
    callers.push_back(waitAndRecord(limiter, order, "first"));
    callers.push_back(waitAndRecord(limiter, order, "second"));
    // A later caller asking whether it may send must not take the token an
    // earlier one is waiting for.
    callers.push_back(askAndRecord(limiter, order, "asker"));
    callers.push_back(waitAndRecord(limiter, order, "third"));
    EXPECT_TRUE(order.empty());

    runTask(waitUntil([&] { return order.size() == 4; }));
    // The asker also keeps its place in line. Its turn comes after second has spent the token that
    // had just accrued, so it finds none and is refused.
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "asker refused", "third"}));
    // One sleep per waiter; the refused asker causes none.
    EXPECT_EQ(clock->sleeps, (std::vector{10ms, 10ms, 10ms}));
}

TEST(RateLimiter, WaitingForATokenLeavesTheEventLoopRunning) {
    RateLimiter limiter; // real time
    drain(limiter);

    std::vector<std::string> order;
    std::vector<QCoro::Task<void>> callers;
    // Five more tokens take at least 40 ms to accrue.
    for (int i = 0; i < 5; ++i)
        callers.push_back(waitAndRecord(limiter, order, "waiter"));
    // Fires on the next pass of the event loop. If a waiter blocked the thread, this entry could
    // only come after the waiters and would be last in the list.
    QTimer::singleShot(0, [&] { order.push_back("event loop"); });

    runTask(waitUntil([&] { return order.size() == 6; }));
    EXPECT_NE(order.back(), "event loop");
    EXPECT_EQ(std::count(order.begin(), order.end(), "waiter"), 5);
}

TEST(RateLimiter, DisabledLimiterLetsEverythingThrough) {
    auto clock = std::make_shared<ManualClock>();
    RateLimiter limiter(clock);
    limiter.setEnabled(false);
    EXPECT_EQ(take(limiter, 200), 200);
    auto waiting = limiter.waitForToken();
    // Ready without the event loop having run, so a disabled limiter finishes the wait without
    // suspending.
    EXPECT_TRUE(waiting.isReady());
    EXPECT_TRUE(clock->sleeps.empty());

    limiter.setEnabled(true);
    EXPECT_EQ(drain(limiter), 50); // nothing was taken while disabled
}

} // namespace
