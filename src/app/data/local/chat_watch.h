#pragma once

#include <functional>
#include <memory>

namespace ostrel {

// Handle of a running watch of the chat store. Delivery stops when the handle
// is cancelled or destroyed; a default-constructed handle watches nothing.
// Move-only; use it from the thread that started the watch.
class ChatWatch {
public:
    ChatWatch() = default;
    // `active` is shared with the deliveries: they are dropped once it is false.
    // `stop` tells the store to forget the watch.
    ChatWatch(std::shared_ptr<bool> active, std::function<void()> stop);
    ~ChatWatch();

    ChatWatch(ChatWatch &&other) noexcept;
    ChatWatch &operator=(ChatWatch &&other) noexcept;
    ChatWatch(const ChatWatch &) = delete;
    ChatWatch &operator=(const ChatWatch &) = delete;

    bool isActive() const { return active_ && *active_; }
    void cancel();

private:
    std::shared_ptr<bool> active_;
    std::function<void()> stop_;
};

} // namespace ostrel
