#pragma once

#include "data/local/chat_watch.h"

#include <functional>

namespace ostrel {

// Handle of a running watch of a conversation's newest messages: a ChatWatch
// whose window can be widened without subscribing again. Move-only; use it
// from the thread that started the watch.
class MessageWindowWatch {
public:
    MessageWindowWatch() = default;
    // `grow` asks the store to widen the window by the given number of messages.
    MessageWindowWatch(ChatWatch watch, std::function<void(int)> grow);

    bool isActive() const { return watch_.isActive(); }
    void cancel();
    // Widens the window by `more` older messages. A delivery follows, with
    // the older messages if there are any; nothing happens once cancelled.
    void grow(int more);

private:
    ChatWatch watch_;
    std::function<void(int)> grow_;
};

} // namespace ostrel
