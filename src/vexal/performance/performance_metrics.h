/*
 * Gathers traffic figures in three forms: running totals, largest sizes seen, and short histories
 * of recent measurements. The record calls feed them and the accessors only read. Totals cover
 * everything since construction or the last reset, while the histories forget their oldest
 * entries, so the two can cover different spans.
 */
#pragma once

#include "vexal/performance/bounded_history.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vexal {

// Counters of the transport's traffic, kept for diagnostics.
class PerformanceMetrics {
public:
    using Duration = std::chrono::microseconds;

    // After 1500 parses stanzasParsed() says 1500, but parseDurations() holds only the last 1000.
    static constexpr std::size_t kParseHistory = 1000;
    static constexpr std::size_t kBatchHistory = 100;

    void recordSent() noexcept { ++stanzasSent_; }
    void recordReceived() noexcept { ++stanzasReceived_; }
    // One received element turned into a packet.
    void recordParse(Duration duration);
    // One batch written out.
    void recordBatch(std::size_t size, Duration duration);
    // The batcher's current size, for the largest batch seen.
    void recordBatchSize(std::size_t size) noexcept;
    void recordRateLimited() noexcept { ++rateLimitedSends_; }
    void recordQueueOverflow() noexcept { ++queueOverflows_; }
    // The pre-session queue's current size, for the largest one seen.
    void recordQueueSize(std::size_t size) noexcept;
    // Also empties the histories, so references returned by the accessors stay valid but show no
    // entries afterwards.
    void reset();

    std::uint64_t stanzasSent() const noexcept { return stanzasSent_; }
    std::uint64_t stanzasReceived() const noexcept { return stanzasReceived_; }
    std::uint64_t stanzasParsed() const noexcept { return stanzasParsed_; }
    std::uint64_t batchesFlushed() const noexcept { return batchesFlushed_; }
    std::uint64_t rateLimitedSends() const noexcept { return rateLimitedSends_; }
    std::uint64_t queueOverflows() const noexcept { return queueOverflows_; }
    std::size_t largestQueueSize() const noexcept { return largestQueueSize_; }
    // Can exceed every entry in batchSizes(): recordBatchSize() raises it without adding to the
    // history, and the batch that set it may have dropped out.
    std::size_t largestBatchSize() const noexcept { return largestBatchSize_; }

    // Returned by reference, so the contents change with later records; copy the history to keep a
    // snapshot.
    const BoundedHistory<Duration> &parseDurations() const noexcept { return parseDurations_; }
    const BoundedHistory<Duration> &batchDurations() const noexcept { return batchDurations_; }
    // Recorded together with batchDurations() and with the same capacity, so entries at the same
    // position describe the same batch.
    const BoundedHistory<std::size_t> &batchSizes() const noexcept { return batchSizes_; }

private:
    std::uint64_t stanzasSent_ = 0;
    std::uint64_t stanzasReceived_ = 0;
    std::uint64_t stanzasParsed_ = 0;
    std::uint64_t batchesFlushed_ = 0;
    std::uint64_t rateLimitedSends_ = 0;
    std::uint64_t queueOverflows_ = 0;
    std::size_t largestQueueSize_ = 0;
    std::size_t largestBatchSize_ = 0;
    BoundedHistory<Duration> parseDurations_{kParseHistory};
    BoundedHistory<Duration> batchDurations_{kBatchHistory};
    BoundedHistory<std::size_t> batchSizes_{kBatchHistory};
};

} // namespace vexal
