// Feeds arbitrary inbound text to the stream parser, cut into pieces where a
// generator seeded by the input says, and checks what must hold for any input:
// - the cuts change nothing: the same headers, footers and elements come out,
//   and the input fails either way or not at all;
// - every element written out and read back is the same element;
// - after a failure the parser refuses input, and a reset makes it usable;
// - every element decodes into a packet, or fails with a typed error, and a
//   decoded packet can be written out again.
// A second run with small limits drives the size and depth checks.

#include "vexal/log/log.h"
#include "vexal/parser/stream_parse_exception.h"
#include "vexal/parser/stream_parser.h"
#include "vexal/parser/xml_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

using namespace vexal;

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "stream parser fuzzer: %s\n", what);
    std::abort();
}

// Cut points must follow from the input alone, so that a finding replays.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

std::vector<QByteArrayView> cut(QByteArrayView input) {
    std::uint64_t hash = 0xcbf29ce484222325ULL; // FNV-1a
    for (const char byte : input)
        hash = (hash ^ std::uint8_t(byte)) * 0x100000001b3ULL;
    SplitMix random(hash);
    std::vector<qsizetype> cuts(random.next() % 12);
    for (auto &at : cuts)
        at = input.isEmpty() ? 0 : qsizetype(random.next() % std::uint64_t(input.size()));
    std::sort(cuts.begin(), cuts.end());
    std::vector<QByteArrayView> pieces;
    qsizetype from = 0;
    for (const qsizetype at : cuts) {
        pieces.push_back(input.sliced(from, at - from));
        from = at;
    }
    pieces.push_back(input.sliced(from));
    return pieces;
}

// Headers and footers apart from elements: within one piece the parser puts
// the former first, so only each kind's own order is independent of the cuts.
struct Outcome {
    std::vector<StreamObject> marks;
    std::vector<StreamObject> elements;
    bool failed = false;
};

void collect(Outcome &outcome, const std::vector<StreamObject> &objects) {
    for (const auto &object : objects)
        (std::holds_alternative<StreamElement>(object) ? outcome.elements : outcome.marks).push_back(object);
}

void expectStoppedThenUsableAfterReset(StreamParser &parser) {
    const QByteArrayView frame = "<presence xmlns='jabber:client'/>";
    try {
        parser.feed(frame);
        fail("input accepted after a failure");
    } catch (const StreamParseException &error) {
        if (error.reason() != StreamParseException::Reason::Stopped)
            fail("refusal after a failure has the wrong reason");
    }
    parser.reset();
    if (parser.feed(frame).size() != 1)
        fail("reset parser does not read a frame");
}

Outcome run(const std::vector<QByteArrayView> &pieces, StreamParserLimits limits = {}) {
    StreamParser parser(limits);
    Outcome outcome;
    for (const QByteArrayView piece : pieces) {
        try {
            collect(outcome, parser.feed(piece));
        } catch (const StreamParseException &error) {
            collect(outcome, error.completed());
            outcome.failed = true;
            expectStoppedThenUsableAfterReset(parser);
            break;
        }
    }
    return outcome;
}

void expectRoundTrip(const StreamElement &original) {
    StreamParser parser;
    const auto objects = parser.feed(original.element().toString());
    if (objects.size() != 1 || !(std::get<StreamElement>(objects[0]) == original))
        fail("element written out does not read back the same");
}

// Received data may be refused, but only with the errors the readers
// declare: library exceptions, or a malformed number or missing attribute.
void decode(const StreamElement &element) {
    try {
        const PacketPtr packet = XmlParser::nextPacket(element.element(), std::nullopt);
        (void)packet->toXmlString();
    } catch (const VexalException &) {
    } catch (const std::invalid_argument &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static Log silent{[](std::string_view) {}};

    const QByteArrayView input(data, qsizetype(size));
    const Outcome whole = run({input});
    const Outcome pieces = run(cut(input));
    if (whole.failed != pieces.failed)
        fail("cuts change whether the input fails");
    if (whole.marks != pieces.marks)
        fail("cuts change the headers or footers");
    if (whole.elements != pieces.elements)
        fail("cuts change the elements");
    for (const auto &element : whole.elements) {
        expectRoundTrip(std::get<StreamElement>(element));
        decode(std::get<StreamElement>(element));
    }

    run(cut(input), {.maxDepth = 8, .maxElementBytes = 256});
    return 0;
}
