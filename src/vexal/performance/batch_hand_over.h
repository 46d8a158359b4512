#pragma once

#include "vexal/performance/flush_action.h"

#include <deque>
#include <memory>

namespace vexal {

// Hands batches to the flush action one at a time, in the order they came: a
// batch starts only once the one before it has been written, so no packet
// overtakes another on its way out, however long the writer waits (for the
// rate limiter, say).
class BatchHandOver {
public:
    explicit BatchHandOver(FlushAction action);
    // Batches not yet started are dropped: their writer belongs to the owner
    // that is going away. A batch being written finishes on its own.
    ~BatchHandOver();

    BatchHandOver(const BatchHandOver &) = delete;
    BatchHandOver &operator=(const BatchHandOver &) = delete;

    // Starts the batch at once when nothing is being written, else queues it.
    void push(PacketBatch batch);

    // Packets of the batches still waiting for their turn.
    std::size_t queuedPackets() const noexcept;
    // Whether a batch is being written or waits for its turn.
    bool isBusy() const noexcept { return state_->writing || !state_->queue.empty(); }

private:
    struct State {
        FlushAction action;
        std::deque<PacketBatch> queue;
        bool writing = false;
        bool stopped = false;
    };

    static QCoro::Task<void> writeInTurn(std::shared_ptr<State> state);

    // Shared with the running writer, which may outlive this object.
    std::shared_ptr<State> state_;
};

} // namespace vexal
