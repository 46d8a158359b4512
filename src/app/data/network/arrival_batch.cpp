#include "data/network/arrival_batch.h"

#include <exception>
#include <utility>

namespace ostrel {

ArrivalBatch::ArrivalBatch(Write write) : write_(std::move(write)) {}

QCoro::Task<> ArrivalBatch::add(ArrivingMessage message) {
    queued_.push_back(std::move(message));
    const Done done = queuedDone_;
    if (!draining_)
        _drain();
    co_await done;
}

QCoro::Task<> ArrivalBatch::flushed() {
    const std::optional<Done> pending = !queued_.isEmpty() ? std::optional<Done>(queuedDone_) : writing_;
    if (!pending)
        co_return;
    try {
        co_await *pending;
    } catch (...) {
        // The failure belongs to the messages' own adders.
    }
}

QCoro::Task<> ArrivalBatch::_drain() {
    const std::weak_ptr<int> alive = lifetime_;
    draining_ = true;
    while (!queued_.isEmpty()) {
        QList<ArrivingMessage> batch = std::exchange(queued_, {});
        Done done = std::exchange(queuedDone_, Done());
        writing_ = done;
        std::exception_ptr failure;
        try {
            auto writing = write_(std::move(batch));
            co_await std::move(writing);
        } catch (...) {
            failure = std::current_exception();
        }
        // The adders resume here and may queue more; their completion does
        // not depend on this object still being there.
        if (!alive.expired())
            writing_.reset();
        if (failure)
            done.fail(failure);
        else
            done.complete({});
        if (alive.expired())
            co_return;
    }
    draining_ = false;
}

} // namespace ostrel
