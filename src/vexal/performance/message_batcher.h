#pragma once

#include "vexal/performance/batch_hand_over.h"
#include "vexal/performance/flush_action.h"

#include <QTimer>

#include <chrono>
#include <cstddef>

namespace vexal {

// Collects ordinary outgoing stanzas for up to 100 ms or 50 stanzas and hands
// them to the flush action as one batch; IQ and negotiation traffic goes out
// at once. Every packet reaches the flush action exactly once and in the order
// it was added, whether batched, immediate, disabled or after disposal.
class MessageBatcher {
public:
    static constexpr std::size_t kMaxBatchSize = 50;
    static constexpr std::chrono::milliseconds kBatchDelay{100};

    explicit MessageBatcher(FlushAction flushAction);
    ~MessageBatcher();

    MessageBatcher(const MessageBatcher &) = delete;
    MessageBatcher &operator=(const MessageBatcher &) = delete;

    void add(PacketPtr packet);
    // Disabling hands over what is held. Ignored once disposed.
    void setEnabled(bool enabled = true);
    // Hands over what is held and stops batching for good: from then on every
    // packet is handed over alone.
    void dispose();

    bool isEnabled() const noexcept { return enabled_; }
    bool isDisposed() const noexcept { return disposed_; }
    // Packets held for the next batch.
    std::size_t pendingCount() const noexcept { return pending_.size(); }
    // Whether handed-over batches are still being written.
    bool isWriting() const noexcept { return handOver_.isBusy(); }

private:
    void flush();

    BatchHandOver handOver_;
    PacketBatch pending_;
    QTimer flushTimer_;
    bool enabled_ = false;
    bool disposed_ = false;
};

} // namespace vexal
