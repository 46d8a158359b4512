#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

namespace vexal {

// Where time-driven parts of the library read the time and wait, so tests can
// run them on a clock of their own.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Resumes once `duration` has passed, yielding to the event loop meanwhile.
    virtual QCoro::Task<void> sleepFor(std::chrono::milliseconds duration) = 0;
};

} // namespace vexal
