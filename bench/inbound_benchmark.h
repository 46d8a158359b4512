#pragma once

#include "inbound_corpus.h"
#include "resident_peak.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace bench {

// The figures every inbound benchmark reports after reading the whole corpus
// once per iteration: stanzas and bytes per second, and memory. `handled` is
// how many stanzas came out the other end; a shortfall fails the run.
inline void reportInbound(benchmark::State &state, const InboundCorpus &corpus, std::size_t handled,
                          const ResidentPeak &memory) {
    const auto iterations = std::int64_t(state.iterations());
    const std::size_t expected = corpus.frames.size() * std::size_t(iterations);
    if (handled != expected) {
        state.SkipWithError(("handled " + std::to_string(handled) + " of " + std::to_string(expected) + " stanzas")
                                .c_str());
        return;
    }
    state.SetItemsProcessed(iterations * std::int64_t(corpus.frames.size()));
    state.SetBytesProcessed(iterations * std::int64_t(corpus.bytes));
    state.counters["peak_rss_MB"] = memory.peakMB();
    state.counters["rss_growth_MB"] = memory.growthMB();
}

} // namespace bench
