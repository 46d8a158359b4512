#include "vexal/performance/message_batcher.h"

#include "vexal/log/log.h"
#include "vexal/performance/immediate_packet.h"

#include <utility>

namespace vexal {

MessageBatcher::MessageBatcher(FlushAction flushAction) : handOver_(std::move(flushAction)) {
    flushTimer_.setSingleShot(true);
    flushTimer_.setInterval(kBatchDelay);
    QObject::connect(&flushTimer_, &QTimer::timeout, &flushTimer_, [this] { flush(); });
}

MessageBatcher::~MessageBatcher() {
    // Writing now would call back into an owner that is being torn down;
    // dispose() is the way to get everything out.
    const std::size_t unsent = pending_.size() + handOver_.queuedPackets();
    if (unsent > 0)
        Log::current().warning(QStringLiteral("Batcher destroyed with %1 unsent stanzas").arg(unsent));
}

void MessageBatcher::add(PacketPtr packet) {
    if (!packet)
        return;
    if (!enabled_) {
        handOver_.push({std::move(packet)});
        return;
    }
    if (isImmediatePacket(*packet)) {
        flush();
        handOver_.push({std::move(packet)});
        return;
    }
    pending_.push_back(std::move(packet));
    if (pending_.size() >= kMaxBatchSize)
        flush();
    else if (!flushTimer_.isActive())
        flushTimer_.start();
}

void MessageBatcher::setEnabled(bool enabled) {
    if (disposed_ || enabled == enabled_)
        return;
    enabled_ = enabled;
    // Packets added from now on pass straight through and must not overtake
    // the ones already held.
    if (!enabled_)
        flush();
}

void MessageBatcher::dispose() {
    disposed_ = true;
    enabled_ = false;
    flush();
}

void MessageBatcher::flush() {
    flushTimer_.stop();
    if (pending_.empty())
        return;
    PacketBatch batch = std::exchange(pending_, {});
    Log::current().debug(QStringLiteral("Flushing batch of %1 stanzas").arg(batch.size()));
    handOver_.push(std::move(batch));
}

} // namespace vexal
