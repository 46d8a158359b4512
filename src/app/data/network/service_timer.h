#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel {

// A one-shot timer the service can be handed, so that tests drive reconnect
// and typing delays without waiting for them.
class ServiceTimer {
public:
    virtual ~ServiceTimer() = default;
    // Restarts the timer; `callback` runs once, on the event loop, unless cancelled.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> callback) = 0;
    virtual void cancel() = 0;
};

using ServiceTimerFactory = std::function<std::unique_ptr<ServiceTimer>()>;

// Timers on the Qt event loop.
std::unique_ptr<ServiceTimer> makeEventLoopTimer();

} // namespace ostrel
