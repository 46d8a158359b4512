#include "vexal/performance/token_bucket.h"

#include <algorithm>
#include <cmath>

namespace vexal {

TokenBucket::TokenBucket(double tokensPerSecond, double capacity, TimePoint start) noexcept
    : tokensPerSecond_(tokensPerSecond), capacity_(capacity), tokens_(capacity), lastRefill_(start) {}

void TokenBucket::refill(TimePoint now) noexcept {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastRefill_);
    if (elapsed.count() <= 0)
        return;
    tokens_ = std::clamp(tokens_ + elapsed.count() / 1000.0 * tokensPerSecond_, 0.0, capacity_);
    // Advance by the milliseconds counted, not to `now`: the fraction left
    // over is credited next time instead of being lost on every refill.
    lastRefill_ += elapsed;
}

bool TokenBucket::tryTake() noexcept {
    if (tokens_ < 1.0)
        return false;
    tokens_ -= 1.0;
    return true;
}

std::chrono::milliseconds TokenBucket::timeUntilToken() const noexcept {
    if (tokens_ >= 1.0)
        return std::chrono::milliseconds(0);
    // The small allowance keeps rounding noise from adding a millisecond.
    const double milliseconds = (1.0 - tokens_) / tokensPerSecond_ * 1000.0;
    const auto whole = static_cast<long long>(std::ceil(milliseconds - 1e-9));
    return std::chrono::milliseconds(std::max(1LL, whole));
}

} // namespace vexal
