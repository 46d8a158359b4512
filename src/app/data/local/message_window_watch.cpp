/*
 * Forwards widening requests to the stored callback while the watch is active; cancelling ends the
 * watch and releases the callback with its captures.
 */
#include "data/local/message_window_watch.h"

#include <utility>

namespace ostrel {

MessageWindowWatch::MessageWindowWatch(ChatWatch watch, std::function<void(int)> grow)
    : watch_(std::move(watch)), grow_(std::move(grow)) {}

void MessageWindowWatch::cancel() {
    watch_.cancel();
    grow_ = nullptr;
}

void MessageWindowWatch::grow(int more) {
    if (isActive() && grow_)
        grow_(more);
}

} // namespace ostrel
