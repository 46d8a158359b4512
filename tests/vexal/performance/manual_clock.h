#pragma once

#include "vexal/performance/clock.h"

#include <QCoroTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace vexal::testing {

// Time that moves only when told to. A wait yields once to the event loop,
// then moves the time on to the end of the wait.
class ManualClock final : public Clock {
public:
    TimePoint now() const override { return now_; }

    QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) override {
        sleeps.push_back(duration);
        const TimePoint until = now_ + duration;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        now_ = std::max(now_, until);
    }

    void advance(std::chrono::nanoseconds by) { now_ += std::chrono::duration_cast<TimePoint::duration>(by); }

    std::vector<std::chrono::milliseconds> sleeps;

private:
    TimePoint now_{std::chrono::hours(1)};
};

} // namespace vexal::testing
