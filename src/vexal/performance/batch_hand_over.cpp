/*
 * Queues batches and drains them through a single coroutine, which push() starts when none is
 * running. The `writing` flag marks that coroutine as active, so a batch pushed meanwhile just
 * joins the queue and the running loop picks it up.
 */
#include "vexal/performance/batch_hand_over.h"

#include "vexal/log/log.h"
#include "vexal/vexal_exception.h"

#include <exception>
#include <utility>

namespace vexal {

BatchHandOver::BatchHandOver(FlushAction action) : state_(std::make_shared<State>()) {
    state_->action = std::move(action);
}

BatchHandOver::~BatchHandOver() {
    // Ends the writer's loop once its current batch is done; the writer's own reference keeps the
    // state alive until then.
    state_->stopped = true;
    state_->queue.clear();
}

void BatchHandOver::push(PacketBatch batch) {
    if (batch.empty())
        return;
    state_->queue.push_back(std::move(batch));
    if (!state_->writing)
        writeInTurn(state_);
}

std::size_t BatchHandOver::queuedPackets() const noexcept {
    std::size_t count = 0;
    for (const PacketBatch &batch : state_->queue)
        count += batch.size();
    return count;
}

QCoro::Task<void> BatchHandOver::writeInTurn(std::shared_ptr<State> state) {
    state->writing = true;
    while (!state->stopped && !state->queue.empty()) {
        // Taken off the queue before the wait, so queuedPackets() leaves out the batch being
        // written and pushes made meanwhile cannot disturb it.
        PacketBatch batch = std::move(state->queue.front());
        state->queue.pop_front();
        // A failing batch must not stall the ones behind it.
        try {
            auto awaited = state->action(std::move(batch));
            co_await std::move(awaited);
        } catch (const VexalException &error) {
            Log::current().error(QStringLiteral("Error flushing batch: ") + error.toString());
        } catch (const std::exception &error) {
            Log::current().error(QStringLiteral("Error flushing batch: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            Log::current().error(QStringLiteral("Error flushing batch: unknown error"));
        }
    }
    state->writing = false;
}

} // namespace vexal
