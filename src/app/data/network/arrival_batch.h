#pragma once

#include "data/local/arriving_message.h"
#include "vexal/async/completion.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ostrel {

// Writes received messages to the store in batches, one transaction each:
// while one batch is being written the next one fills. A history sync of
// thousands of messages then commits, and wakes the store's watchers, a few
// times per page instead of once per message, with no timer deciding when.
class ArrivalBatch {
public:
    using Write = std::function<QCoro::Task<>(QList<ArrivingMessage>)>;

    explicit ArrivalBatch(Write write);

    // Queues the message at once; the task completes when its batch is in the
    // store, or throws what writing the batch threw.
    QCoro::Task<> add(ArrivingMessage message);
    // Completes when everything queued so far is in the store (or failed).
    QCoro::Task<> flushed();

private:
    using Done = vexal::Completion<std::monostate>;

    QCoro::Task<> _drain();

    Write write_;
    QList<ArrivingMessage> queued_;
    Done queuedDone_;
    // The batch being written, if any.
    std::optional<Done> writing_;
    bool draining_ = false;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace ostrel
