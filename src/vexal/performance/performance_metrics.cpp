/*
 * Updates the counters, peaks and histories that need more than a plain increment; peaks only ever
 * rise until a reset.
 */
#include "vexal/performance/performance_metrics.h"

#include <algorithm>

namespace vexal {

void PerformanceMetrics::recordParse(Duration duration) {
    ++stanzasParsed_;
    parseDurations_.record(duration);
}

void PerformanceMetrics::recordBatch(std::size_t size, Duration duration) {
    ++batchesFlushed_;
    batchDurations_.record(duration);
    batchSizes_.record(size);
    recordBatchSize(size);
}

void PerformanceMetrics::recordBatchSize(std::size_t size) noexcept {
    largestBatchSize_ = std::max(largestBatchSize_, size);
}

void PerformanceMetrics::recordQueueSize(std::size_t size) noexcept {
    largestQueueSize_ = std::max(largestQueueSize_, size);
}

// Assigning a fresh object clears the histories along with the counters and peaks, and restores
// the history capacities from the member initialisers.
void PerformanceMetrics::reset() {
    *this = PerformanceMetrics();
}

} // namespace vexal
