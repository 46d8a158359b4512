/*
 * Feeds PerformanceMetrics known values and reads them back through its accessors. One test
 * overfills each bounded history to see that the oldest entries are dropped, using a table that
 * pairs a recording function with a reading one. The other mixes the recording calls, checks the
 * counters and maxima, and then checks that reset clears them without changing the history limit.
 */
#include "vexal/performance/performance_metrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using vexal::PerformanceMetrics;
using Duration = PerformanceMetrics::Duration;

namespace {

TEST(PerformanceMetrics, HistoriesKeepOnlyTheMostRecentValues) {
    struct Case {
        const char *name;
        std::size_t capacity;
        std::function<void(PerformanceMetrics &, int)> record;
        std::function<std::vector<long long>(const PerformanceMetrics &)> read;
    };
    // Turns durations into plain counts, so the three histories can share one value type and one
    // set of checks.
    const auto durations = [](const vexal::BoundedHistory<Duration> &history) {
        std::vector<long long> values;
        for (const Duration d : history)
            values.push_back(d.count());
        return values;
    };
    const std::vector<Case> cases{
        {"parse durations", 1000, [](PerformanceMetrics &m, int i) { m.recordParse(Duration(i)); },
         [&](const PerformanceMetrics &m) { return durations(m.parseDurations()); }},
        {"batch durations", 100, [](PerformanceMetrics &m, int i) { m.recordBatch(1, Duration(i)); },
         [&](const PerformanceMetrics &m) { return durations(m.batchDurations()); }},
        {"batch sizes", 100, [](PerformanceMetrics &m, int i) { m.recordBatch(i, Duration(0)); },
         [](const PerformanceMetrics &m) {
             // The two iterators come from separate calls, which is valid only because
             // batchSizes() refers to the same history each time.
             return std::vector<long long>(m.batchSizes().begin(), m.batchSizes().end());
         }},
    };
    for (const Case &c : cases) {
        PerformanceMetrics metrics;
        // Five more than fit. With a capacity of 100, the values 0 to 104 are recorded and 0 to 4
        // drop out, leaving 5 at the front and 104 at the back.
        const int recorded = static_cast<int>(c.capacity) + 5;
        for (int i = 0; i < recorded; ++i)
            c.record(metrics, i);
        const std::vector<long long> values = c.read(metrics);
        ASSERT_EQ(values.size(), c.capacity) << c.name;
        EXPECT_EQ(values.front(), 5) << c.name;
        EXPECT_EQ(values.back(), recorded - 1) << c.name;
    }
}

TEST(PerformanceMetrics, CountsTrafficKeepsTheLargestSizesAndResets) {
    PerformanceMetrics metrics;
    metrics.recordSent();
    metrics.recordSent();
    metrics.recordReceived();
    metrics.recordParse(Duration(7));
    metrics.recordBatch(12, Duration(300));
    metrics.recordBatch(3, Duration(100));
    metrics.recordBatchSize(30);
    metrics.recordBatchSize(4);
    metrics.recordRateLimited();
    metrics.recordQueueOverflow();
    metrics.recordQueueSize(8);
    metrics.recordQueueSize(2);

    EXPECT_EQ(metrics.stanzasSent(), 2u);
    EXPECT_EQ(metrics.stanzasReceived(), 1u);
    EXPECT_EQ(metrics.stanzasParsed(), 1u);
    // Only the two recordBatch calls count as flushes; recordBatchSize adds none.
    EXPECT_EQ(metrics.batchesFlushed(), 2u);
    EXPECT_EQ(metrics.rateLimitedSends(), 1u);
    EXPECT_EQ(metrics.queueOverflows(), 1u);
    // The maximum is shared by both ways of recording a size: 12 and 3 came with recordBatch, 30
    // and 4 with recordBatchSize. The smaller 4 that came last does not replace 30.
    EXPECT_EQ(metrics.largestBatchSize(), 30u);
    EXPECT_EQ(metrics.largestQueueSize(), 8u);

    metrics.reset();
    // Every counter in this sum was above zero before the reset, so one that was missed would
    // show.
    EXPECT_EQ(metrics.stanzasSent() + metrics.stanzasReceived() + metrics.stanzasParsed() + metrics.batchesFlushed()
                  + metrics.rateLimitedSends() + metrics.queueOverflows(),
              0u);
    EXPECT_EQ(metrics.largestBatchSize() + metrics.largestQueueSize(), 0u);
    EXPECT_TRUE(metrics.parseDurations().empty());
    EXPECT_TRUE(metrics.batchDurations().empty());
    EXPECT_TRUE(metrics.batchSizes().empty());
    // Clearing must keep the limit, or the history would no longer be bounded as before on its
    // next use.
    EXPECT_EQ(metrics.parseDurations().capacity(), PerformanceMetrics::kParseHistory);
}

} // namespace
