// Reads the same inbound RFC 7395 traffic through the library's pipeline, a
// bare expat pass and, where installed, libstrophe's stanza parser. One
// iteration reads the whole corpus.

#include "bare_expat_reader.h"
#include "inbound_benchmark.h"
#include "inbound_corpus.h"
#include "null_transport.h"

#include "vexal/handler/router.h"
#include "vexal/log/log.h"
#include "vexal/parser/stream_parser.h"
#include "vexal/parser/xml_parser.h"

#include <benchmark/benchmark.h>

#include <QByteArrayView>

#include <array>
#include <exception>
#include <optional>

namespace {

// Three counting handlers in the process-wide router, for as long as this
// lives, behind a handler for PEP events as the client registers it first
// (the corpus holds none, so it only costs its matching).
class CountingHandlers {
public:
    CountingHandlers() {
        vexal::Router::instance().addHandler(
            vexal::Handler(kHandlerPrefix + kPepName, [](const vexal::PacketPtr &) {}).descendant());
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            vexal::Router::instance().addHandler(
                vexal::Handler(kHandlerPrefix + kNames[i], [this, i](const vexal::PacketPtr &) { ++counts_[i]; })
                    .packet(kNames[i]));
        }
    }
    ~CountingHandlers() {
        vexal::Router::instance().removeHandler(kHandlerPrefix + kPepName);
        for (const QString &name : kNames)
            vexal::Router::instance().removeHandler(kHandlerPrefix + name);
    }
    CountingHandlers(const CountingHandlers &) = delete;
    CountingHandlers &operator=(const CountingHandlers &) = delete;

    std::size_t total() const { return counts_[0] + counts_[1] + counts_[2]; }

private:
    inline static const QString kHandlerPrefix = QStringLiteral("bench.");
    inline static const QString kPepName = QStringLiteral("pep");
    inline static const std::array<QString, 3> kNames = {QStringLiteral("message"), QStringLiteral("presence"),
                                                         QStringLiteral("iq")};
    std::array<std::size_t, 3> counts_{};
};

// Reads the corpus through the pipeline. Written lines are formatted as in
// the app, then dropped; `debugLines` decides whether the router's line per
// packet is among them.
void readThroughPipeline(benchmark::State &state, bool debugLines) {
    const auto &corpus = bench::inboundCorpus();
    vexal::Log quiet([](std::string_view) {});
    quiet.setEnabled(vexal::LogLevel::Debug, debugLines);
    bench::NullTransport transport;
    CountingHandlers handlers;
    const std::optional<QString> noStreamNamespace;
    bench::ResidentPeak memory;
    try {
        for (auto _ : state) {
            vexal::StreamParser parser;
            for (const std::string &piece : corpus.pieces) {
                for (auto &object : parser.feed(QByteArrayView(piece))) {
                    // Nothing needs the element after decoding, so the packet may take it over.
                    if (auto *element = std::get_if<vexal::StreamElement>(&object)) {
                        vexal::Router::instance().route(
                            vexal::XmlParser::nextPacket(std::move(element->element()), noStreamNamespace),
                            transport);
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    bench::reportInbound(state, corpus, handlers.total(), memory);
}

void BM_VexalPipeline(benchmark::State &state) { readThroughPipeline(state, false); }
BENCHMARK(BM_VexalPipeline)->Unit(benchmark::kMillisecond);

// The same with a debug line formatted for every routed packet.
void BM_VexalPipelineDebugLog(benchmark::State &state) { readThroughPipeline(state, true); }
BENCHMARK(BM_VexalPipelineDebugLog)->Unit(benchmark::kMillisecond);

void BM_BareExpat(benchmark::State &state) {
    const auto &corpus = bench::inboundCorpus();
    std::size_t completed = 0;
    bench::ResidentPeak memory;
    try {
        for (auto _ : state) {
            bench::BareExpatReader reader;
            for (const std::string &piece : corpus.pieces)
                reader.feed(piece);
            completed += reader.completed();
        }
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
        return;
    }
    bench::reportInbound(state, corpus, completed, memory);
}
BENCHMARK(BM_BareExpat)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built before any run, so no run's memory counts it.
    benchmark::AddCustomContext("corpus", bench::inboundCorpus().summary());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
