/*
 * Checks that runTask passes on a task's result or exception and that a time-out leaves it usable.
 */
#include "run_task.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace std::chrono_literals;
using ostrel::testing::runTask;
using ostrel::testing::TaskTimeout;

namespace {

QCoro::Task<int> answerAfter(std::chrono::milliseconds delay) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(delay);
    co_await timer;
    co_return 42;
}

// Waits first, so the throw comes after the event loop has resumed the coroutine and not during
// the initial call.
QCoro::Task<void> failAfterAWait() {
    co_await answerAfter(1ms);
    throw std::runtime_error("boom");
}

} // namespace

TEST(RunTask, ReturnsTheResultOfATaskThatWaitsOnTheEventLoop) { EXPECT_EQ(runTask(answerAfter(5ms)), 42); }

TEST(RunTask, RethrowsTheTasksException) { EXPECT_THROW(runTask(failAfterAWait()), std::runtime_error); }

TEST(RunTask, GivesUpAfterTheLimitAndStaysUsable) {
    // The 2 s task is still suspended when this returns after 20 ms.
    EXPECT_THROW(runTask(answerAfter(2s), 20ms), TaskTimeout);
    EXPECT_EQ(runTask(answerAfter(1ms)), 42);
}
