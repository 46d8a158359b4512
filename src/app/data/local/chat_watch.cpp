/*
 * Ends a watch at most once, however its handle is cancelled, moved or destroyed.
 */
#include "data/local/chat_watch.h"

#include <utility>

namespace ostrel {

ChatWatch::ChatWatch(std::shared_ptr<bool> active, std::function<void()> stop)
    : active_(std::move(active)), stop_(std::move(stop)) {}

ChatWatch::~ChatWatch() { cancel(); }

ChatWatch::ChatWatch(ChatWatch &&other) noexcept
    : active_(std::move(other.active_)), stop_(std::move(other.stop_)) {}

ChatWatch &ChatWatch::operator=(ChatWatch &&other) noexcept {
    if (this != &other) {
        // The watch held so far must end before its flag and stop function are overwritten.
        cancel();
        active_ = std::move(other.active_);
        stop_ = std::move(other.stop_);
    }
    return *this;
}

void ChatWatch::cancel() {
    if (active_)
        *active_ = false;
    active_.reset();
    // Emptied before the call, so a repeated cancel() finds nothing to run.
    if (auto stop = std::exchange(stop_, nullptr))
        stop();
}

} // namespace ostrel
