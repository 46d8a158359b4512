/*
 * Keeps a sliding window of values in a deque: new ones join at the back, and a full window first
 * drops its front.
 */
#pragma once

#include <cstddef>
#include <deque>

namespace vexal {

// The most recent values up to a fixed count, oldest first; recording one
// more forgets the oldest.
template <typename T> class BoundedHistory {
public:
    using const_iterator = typename std::deque<T>::const_iterator;

    explicit BoundedHistory(std::size_t capacity) : capacity_(capacity) {}

    void record(T value) {
        // Without this, size and capacity would both be 0 below and pop_front() would run on an
        // empty deque.
        if (capacity_ == 0)
            return;
        if (values_.size() == capacity_)
            values_.pop_front();
        values_.push_back(std::move(value));
    }
    void clear() noexcept { values_.clear(); }

    std::size_t capacity() const noexcept { return capacity_; }
    std::size_t size() const noexcept { return values_.size(); }
    bool empty() const noexcept { return values_.empty(); }
    // Needs a non-empty history, as does newest(); check empty() first.
    const T &oldest() const { return values_.front(); }
    const T &newest() const { return values_.back(); }
    const_iterator begin() const noexcept { return values_.begin(); }
    const_iterator end() const noexcept { return values_.end(); }

private:
    std::size_t capacity_;
    std::deque<T> values_;
};

} // namespace vexal
