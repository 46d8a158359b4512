#include "vexal/performance/monotonic_clock.h"

#include <QCoroTimer>
#include <QTimer>

namespace vexal {

Clock::TimePoint MonotonicClock::now() const {
    return std::chrono::steady_clock::now();
}

QCoro::Task<void> MonotonicClock::sleepFor(std::chrono::milliseconds duration) {
    // A coarse timer may fire a little early; the waits here are a few
    // milliseconds long, so ask for precision.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace vexal
