#pragma once

#include <functional>
#include <utility>

namespace ostrel {

// A listener's hold on a state stream: delivery stops when the handle is
// cancelled or destroyed. It may outlive the stream; cancelling is then a no-op.
class StateStreamSubscription {
public:
    StateStreamSubscription() = default;
    explicit StateStreamSubscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~StateStreamSubscription() { cancel(); }

    StateStreamSubscription(const StateStreamSubscription &) = delete;
    StateStreamSubscription &operator=(const StateStreamSubscription &) = delete;
    StateStreamSubscription(StateStreamSubscription &&other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
    StateStreamSubscription &operator=(StateStreamSubscription &&other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }

    bool isActive() const noexcept { return static_cast<bool>(cancel_); }

    void cancel() {
        if (auto cancel = std::exchange(cancel_, {}))
            cancel();
    }

private:
    std::function<void()> cancel_;
};

} // namespace ostrel
