#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <exception>
#include <memory>
#include <optional>

struct XML_ParserStruct;

namespace vexal {

class StreamTreeBuilder;

// One expat parser over one synthetic XML document: a "stream:stream" root
// that is opened before any input, followed by the inbound bytes. Expat takes
// a single root element only; inside the synthetic one the input can hold any
// number of top-level elements (RFC 7395 frames) or stream roots (RFC 6120).
// Since the input never reaches the prolog, a DOCTYPE, and with it every
// entity declaration, is a syntax error.
//
// A document ends early in two places, and a fresh one takes over the rest of
// the input: after an end tag that closes the synthetic root (a
// "</stream:stream>" whose start tag an earlier document saw), and after an
// XML declaration between top-level elements (a server's stream restart).
class ExpatDocument {
public:
    // `streamOffset`: the stream position of the first byte this document gets.
    ExpatDocument(StreamTreeBuilder &builder, qsizetype maxElementBytes, qint64 streamOffset);
    ~ExpatDocument();

    ExpatDocument(const ExpatDocument &) = delete;
    ExpatDocument &operator=(const ExpatDocument &) = delete;

    // Parses the next bytes of the stream. Returns where in `bytes` a new
    // document has to take over, or nothing when all of them are consumed.
    // Throws StreamParseException for input the stream cannot carry.
    std::optional<qsizetype> parse(QByteArrayView bytes);

private:
    friend struct ExpatCallbacks;

    struct ParserDeleter {
        void operator()(XML_ParserStruct *parser) const noexcept;
    };

    std::optional<qsizetype> parseSlice(QByteArrayView slice);
    qsizetype declarationEnd(QByteArrayView slice, qsizetype start) const;
    [[noreturn]] void throwMalformed(QByteArrayView slice, qint64 sliceStart) const;

    void onStart(const char *name, const char **attributes);
    void onEnd();
    void onText(const char *data, int length);
    [[noreturn]] void refuse(const char *what) const;
    // A top-level element or stream tag ends here; it must fit the size limit.
    void endTopLevelItem();
    [[noreturn]] void throwTooLarge() const;

    qint64 eventEnd() const;
    qint64 streamPosition(qint64 documentPosition) const;
    void stop();

    StreamTreeBuilder &builder_;
    std::unique_ptr<XML_ParserStruct, ParserDeleter> parser_;
    qsizetype maxElementBytes_;
    qint64 streamOffset_;
    qint64 fed_ = 0;            // bytes given to expat, the synthetic root's included
    qint64 boundary_ = 0;       // where the top-level item now being read began
    int depth_ = 0;             // expat's nesting, the synthetic root included
    char lastByte_ = 0;         // the last byte of the previous slice
    bool stopped_ = false;
    std::optional<qint64> rootClosedAt_;
    std::exception_ptr failure_;
};

} // namespace vexal
