#pragma once

#include "vexal/performance/clock.h"

namespace vexal {

// The real, monotonic time; waits run on a timer of the event loop.
class MonotonicClock final : public Clock {
public:
    TimePoint now() const override;
    QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) override;
};

} // namespace vexal
