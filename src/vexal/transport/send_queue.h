#pragma once

#include "vexal/async/completion.h"
#include "vexal/stanza/packet.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

namespace vexal {

// The ordered queue of outgoing packets, read by exactly one consumer. Once
// closed it takes nothing more; the consumer still gets what it holds.
class SendQueue {
public:
    SendQueue() : state_(std::make_shared<State>()) {}

    // False when the queue is closed (the packet is not taken).
    bool add(PacketPtr packet) {
        if (state_->closed)
            return false;
        state_->packets.push_back(std::move(packet));
        wake();
        return true;
    }

    void close() {
        state_->closed = true;
        wake();
    }

    bool isClosed() const noexcept { return state_->closed; }
    std::size_t size() const noexcept { return state_->packets.size(); }

    // The next packet, or nullptr once the queue is closed and empty.
    static QCoro::Task<PacketPtr> next(std::shared_ptr<SendQueue> queue) {
        const auto state = queue->state_;
        queue.reset(); // the owner may drop the queue while this waits
        while (state->packets.empty() && !state->closed) {
            state->wakeUp = Completion<bool>();
            co_await state->wakeUp;
        }
        if (state->packets.empty())
            co_return PacketPtr();
        PacketPtr packet = std::move(state->packets.front());
        state->packets.pop_front();
        co_return packet;
    }

private:
    struct State {
        std::deque<PacketPtr> packets;
        Completion<bool> wakeUp;
        bool closed = false;
    };

    void wake() {
        // A copy: completing resumes the consumer, which replaces the member.
        auto wakeUp = state_->wakeUp;
        wakeUp.complete(true);
    }

    std::shared_ptr<State> state_;
};

} // namespace vexal
