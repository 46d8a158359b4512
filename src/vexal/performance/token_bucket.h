#pragma once

#include "vexal/performance/clock.h"

#include <chrono>

namespace vexal {

// Token-bucket arithmetic: tokens accrue at a fixed rate up to a capacity and
// each send takes one. Starts full.
class TokenBucket {
public:
    using TimePoint = Clock::TimePoint;

    TokenBucket(double tokensPerSecond, double capacity, TimePoint start) noexcept;

    // Adds what accrued since the last refill, counted in whole milliseconds.
    void refill(TimePoint now) noexcept;
    // Takes one token if a whole one is there.
    bool tryTake() noexcept;
    // How long until a whole token is there at the current count: zero when
    // one is, otherwise at least a millisecond.
    std::chrono::milliseconds timeUntilToken() const noexcept;

private:
    double tokensPerSecond_;
    double capacity_;
    double tokens_;
    TimePoint lastRefill_;
};

} // namespace vexal
