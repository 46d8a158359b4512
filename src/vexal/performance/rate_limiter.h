#pragma once

#include "vexal/performance/clock.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace vexal {

// Keeps outgoing stanzas at 100 a second, allowing bursts of 50: a token
// bucket behind a first-come, first-served lock, so callers that have to wait
// for a token are served in the order they came.
class RateLimiter {
public:
    static constexpr double kTokensPerSecond = 100;
    static constexpr double kCapacity = 50;

    RateLimiter();
    explicit RateLimiter(std::shared_ptr<Clock> clock);
    ~RateLimiter();

    RateLimiter(const RateLimiter &) = delete;
    RateLimiter &operator=(const RateLimiter &) = delete;

    // Takes a token if one is there. Waits only for callers ahead of it.
    QCoro::Task<bool> canSend();
    // Takes a token, waiting as long as it takes to accrue one.
    QCoro::Task<void> waitForToken();

    // A disabled limiter lets everything through at once.
    void setEnabled(bool enabled) noexcept;
    bool isEnabled() const noexcept;

private:
    struct State;

    static QCoro::Task<bool> takeTokenIfThere(std::shared_ptr<State> state);
    static QCoro::Task<void> takeTokenWhenThere(std::shared_ptr<State> state);

    // Shared with running calls, so a call that outlives the limiter still
    // finishes cleanly.
    std::shared_ptr<State> state_;
};

} // namespace vexal
