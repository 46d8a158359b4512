// libstrophe, another XMPP client library, as a point of comparison: its
// public stanza reader over the frames of the inbound corpus, one by one.

#include "inbound_benchmark.h"
#include "inbound_corpus.h"

#include <benchmark/benchmark.h>
#include <strophe.h>

#include <memory>

namespace {

struct ContextDeleter {
    void operator()(xmpp_ctx_t *context) const noexcept { xmpp_ctx_free(context); }
};
struct StanzaDeleter {
    void operator()(xmpp_stanza_t *stanza) const noexcept { xmpp_stanza_release(stanza); }
};
using StanzaPtr = std::unique_ptr<xmpp_stanza_t, StanzaDeleter>;

// The library is set up once for the process and shut down at exit.
struct StropheLibrary {
    StropheLibrary() { xmpp_initialize(); }
    ~StropheLibrary() { xmpp_shutdown(); }
    StropheLibrary(const StropheLibrary &) = delete;
    StropheLibrary &operator=(const StropheLibrary &) = delete;
};

void BM_LibstropheStanzas(benchmark::State &state) {
    static StropheLibrary library;
    const auto &corpus = bench::inboundCorpus();
    // Default allocator, and no logger: libstrophe then logs nothing.
    const std::unique_ptr<xmpp_ctx_t, ContextDeleter> context(xmpp_ctx_new(nullptr, nullptr));
    if (!context) {
        state.SkipWithError("xmpp_ctx_new failed");
        return;
    }
    std::size_t parsed = 0;
    bench::ResidentPeak memory;
    for (auto _ : state) {
        for (const std::string &frame : corpus.frames) {
            const StanzaPtr stanza(xmpp_stanza_new_from_string(context.get(), frame.c_str()));
            parsed += stanza != nullptr;
        }
    }
    bench::reportInbound(state, corpus, parsed, memory);
}
BENCHMARK(BM_LibstropheStanzas)->Unit(benchmark::kMillisecond);

} // namespace
