/*
 * Passes each piece of input to an Expat document that works with the tree builder, and returns
 * the objects the builder finished. When the document reports a restart, feed() replaces it and
 * goes on with the rest of the piece. An exception while parsing sets failed_, which blocks feed()
 * until reset().
 */
#include "vexal/parser/stream_parser.h"

#include "vexal/log/log.h"
#include "vexal/parser/expat_document.h"
#include "vexal/parser/stream_parse_exception.h"

#include <utility>

namespace vexal {

StreamParser::StreamParser(StreamParserLimits limits) : limits_(limits), builder_(limits.maxDepth) {
    startDocument(0);
}

StreamParser::~StreamParser() = default;

std::vector<StreamObject> StreamParser::feed(QByteArrayView utf8) {
    if (failed_) {
        throw StreamParseException(StreamParseException::Reason::Stopped,
                                   QStringLiteral("The stream parser takes no input after an error until it is reset"));
    }
    try {
        qsizetype offset = 0;
        // parse() gives the restart position within the slice it got, so the steps add up: after a
        // restart at byte 40 of a 100-byte piece, the next document reads the remaining 60, with
        // consumed_ + 40 as its offset.
        while (auto restart = document_->parse(utf8.sliced(offset))) {
            offset += *restart;
            builder_.startDocument();
            startDocument(consumed_ + offset);
        }
    } catch (const StreamParseException &error) {
        failed_ = true;
        Log::current().error(QStringLiteral("[STANZA_RX] ") + error.message());
        throw StreamParseException(error.reason(), error.message(), builder_.takeObjects());
    } catch (...) {
        failed_ = true;
        throw;
    }
    // Advanced only after the loop, which needs the offset of the piece's start.
    consumed_ += utf8.size();
    return builder_.takeObjects();
}

std::vector<StreamObject> StreamParser::feed(const QString &text) { return feed(QByteArrayView(text.toUtf8())); }

void StreamParser::reset() {
    builder_ = StreamTreeBuilder(limits_.maxDepth);
    consumed_ = 0;
    failed_ = false;
    startDocument(0);
}

void StreamParser::startDocument(qint64 streamOffset) {
    document_.reset();
    document_ = std::make_unique<ExpatDocument>(builder_, limits_.maxElementBytes, streamOffset);
}

} // namespace vexal
