#pragma once

#include "vexal/parser/stream_object.h"
#include "vexal/parser/stream_tree_builder.h"

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <vector>

namespace vexal {

class ExpatDocument;

// Bounds on what one server may make the parser hold. Both must be positive.
struct StreamParserLimits {
    // Nesting of elements, stream roots included.
    int maxDepth = 64;
    // Bytes of one top-level element, from its start tag to its end tag. Far
    // above what servers let a stanza carry, yet bounded: as a tree, text of
    // many empty elements takes some 40 times its size in memory.
    qsizetype maxElementBytes = 4 * 1024 * 1024;
};

// Turns the inbound UTF-8 text, piece by piece, into stream objects. Works
// for RFC 7395 framing, where every frame is a top-level element, and for
// RFC 6120 streams, where the children of "stream:stream" are.
//
// Each feed returns the objects that piece completed (often none): the
// headers and footers first, then the top-level elements, each in document
// order. Unfinished input waits for the next piece.
//
// - A "stream:stream" start tag with attributes is a StreamHeader; one
//   without any is a StreamFooter, and only that (it ends the stream, so a
//   header for it would only announce a stream that is already over).
// - "</stream:stream>" is a StreamFooter, whether this parser saw the start
//   tag or not (after a reset it did not).
// - An XML declaration between top-level elements starts a new document, as
//   a server does on a stream restart; elsewhere it is malformed.
// - Each StreamElement inside a stream root keeps that root's start tag as
//   its parent, so namespaces declared on the stream resolve.
//
// The server is outside input. Whatever the parser will not read - malformed
// XML or text that is not UTF-8, what XMPP forbids (DOCTYPE and entity
// declarations, processing instructions, comments), nesting or a top-level
// element beyond the limits - is logged as an error and ends the stream: feed
// throws StreamParseException (with the objects the piece completed before),
// and every later feed throws one with reason Stopped until reset().
class StreamParser {
public:
    explicit StreamParser(StreamParserLimits limits = {});
    ~StreamParser();

    StreamParser(const StreamParser &) = delete;
    StreamParser &operator=(const StreamParser &) = delete;

    std::vector<StreamObject> feed(QByteArrayView utf8);
    std::vector<StreamObject> feed(const QString &text);

    // Discards unfinished input and any failure; the next piece starts afresh.
    void reset();

    const StreamParserLimits &limits() const noexcept { return limits_; }

private:
    void startDocument(qint64 streamOffset);

    StreamParserLimits limits_;
    StreamTreeBuilder builder_;
    std::unique_ptr<ExpatDocument> document_;
    qint64 consumed_ = 0; // stream bytes before the current piece
    bool failed_ = false;
};

} // namespace vexal
