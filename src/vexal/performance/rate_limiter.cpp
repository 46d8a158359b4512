/*
 * Runs each send request as a coroutine that takes the lock, refills the bucket from the clock and
 * then tries for a token. canSend() reports the outcome of one try, while waitForToken() sleeps
 * and tries again until it succeeds or the limiter is disabled.
 */
#include "vexal/performance/rate_limiter.h"

#include "vexal/log/log.h"
#include "vexal/async/async_lock.h"
#include "vexal/performance/monotonic_clock.h"
#include "vexal/performance/token_bucket.h"

namespace vexal {

struct RateLimiter::State {
    // `clock` must stay declared before `bucket`: members initialise in declaration order, and the
    // bucket's start time is read through it.
    explicit State(std::shared_ptr<Clock> c)
        : clock(std::move(c)), bucket(kTokensPerSecond, kCapacity, clock->now()) {}

    std::shared_ptr<Clock> clock;
    TokenBucket bucket;
    AsyncLock lock;
    bool enabled = true;
};

RateLimiter::RateLimiter() : RateLimiter(std::make_shared<MonotonicClock>()) {}

RateLimiter::RateLimiter(std::shared_ptr<Clock> clock) : state_(std::make_shared<State>(std::move(clock))) {}

RateLimiter::~RateLimiter() = default;

QCoro::Task<bool> RateLimiter::canSend() {
    return takeTokenIfThere(state_);
}

QCoro::Task<void> RateLimiter::waitForToken() {
    return takeTokenWhenThere(state_);
}

void RateLimiter::setEnabled(bool enabled) noexcept {
    state_->enabled = enabled;
}

bool RateLimiter::isEnabled() const noexcept {
    return state_->enabled;
}

QCoro::Task<bool> RateLimiter::takeTokenIfThere(std::shared_ptr<State> state) {
    if (!state->enabled)
        co_return true;
    const AsyncLock::Guard guard = co_await state->lock.lock();
    // The bucket has no clock of its own, so tokens accrue only through this call; it has to come
    // before tryTake().
    state->bucket.refill(state->clock->now());
    co_return state->bucket.tryTake();
}

QCoro::Task<void> RateLimiter::takeTokenWhenThere(std::shared_ptr<State> state) {
    // The lock is held across the waits: a caller that came later, whether
    // waiting here or asking canSend, must not take the token this one is
    // waiting for.
    if (!state->enabled)
        co_return;
    const AsyncLock::Guard guard = co_await state->lock.lock();
    // Checked again after each sleep, so disabling the limiter lets a waiter go without a token
    // once its current sleep ends.
    while (state->enabled) {
        state->bucket.refill(state->clock->now());
        if (state->bucket.tryTake())
            co_return;
        // With an empty bucket at 100 tokens a second this is 10 ms; with half a token there, 5
        // ms.
        const std::chrono::milliseconds wait = state->bucket.timeUntilToken();
        Log::current().debug(QStringLiteral("Rate limit: waiting %1ms for token").arg(wait.count()));
        co_await state->clock->sleepFor(wait);
    }
}

} // namespace vexal
