#include "vexal/parser/expat_document.h"

#include "vexal/parser/stream_parse_exception.h"
#include "vexal/parser/stream_tree_builder.h"

#include <expat.h>

#include <algorithm>
#include <new>

namespace vexal {

namespace {

constexpr QByteArrayView kSyntheticRoot = "<stream:stream>";

// Bigger pieces go to expat in slices, so that the size limit is checked
// while an oversized element is still arriving, before expat buffers it all.
constexpr qsizetype kSliceBytes = 64 * 1024;

using Reason = StreamParseException::Reason;

} // namespace

// Expat's C callbacks. Exceptions must not cross expat's C frames: a failure
// is kept and rethrown once XML_Parse has returned.
struct ExpatCallbacks {
    template <typename Event>
    static void guarded(void *userData, Event &&event) {
        auto *document = static_cast<ExpatDocument *>(userData);
        if (document->stopped_)
            return;
        try {
            event(*document);
        } catch (...) {
            document->failure_ = std::current_exception();
            document->stop();
        }
    }

    static void XMLCALL start(void *userData, const XML_Char *name, const XML_Char **attributes) {
        guarded(userData, [&](ExpatDocument &document) { document.onStart(name, attributes); });
    }
    static void XMLCALL end(void *userData, const XML_Char *) {
        guarded(userData, [](ExpatDocument &document) { document.onEnd(); });
    }
    static void XMLCALL text(void *userData, const XML_Char *data, int length) {
        guarded(userData, [&](ExpatDocument &document) { document.onText(data, length); });
    }
    static void XMLCALL processingInstruction(void *userData, const XML_Char *, const XML_Char *) {
        guarded(userData, [](ExpatDocument &document) { document.refuse("processing instructions"); });
    }
    static void XMLCALL comment(void *userData, const XML_Char *) {
        guarded(userData, [](ExpatDocument &document) { document.refuse("comments"); });
    }
};

void ExpatDocument::ParserDeleter::operator()(XML_ParserStruct *parser) const noexcept { XML_ParserFree(parser); }

ExpatDocument::ExpatDocument(StreamTreeBuilder &builder, qsizetype maxElementBytes, qint64 streamOffset)
    : builder_(builder), parser_(XML_ParserCreate("UTF-8")), maxElementBytes_(maxElementBytes),
      streamOffset_(streamOffset) {
    if (!parser_)
        throw std::bad_alloc();
    XML_Parser parser = parser_.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, ExpatCallbacks::start, ExpatCallbacks::end);
    XML_SetCharacterDataHandler(parser, ExpatCallbacks::text);
    XML_SetProcessingInstructionHandler(parser, ExpatCallbacks::processingInstruction);
    XML_SetCommentHandler(parser, ExpatCallbacks::comment);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
    // Deferred reparsing would hold back an element whose end tag arrives in
    // a small piece until more input comes; the size limit bounds the cost
    // that deferral saves.
    XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#endif
    if (XML_Parse(parser, kSyntheticRoot.data(), int(kSyntheticRoot.size()), XML_FALSE) != XML_STATUS_OK)
        throw std::bad_alloc(); // the only way expat can fail on its own root
    fed_ = kSyntheticRoot.size();
    boundary_ = fed_;
}

ExpatDocument::~ExpatDocument() = default;

std::optional<qsizetype> ExpatDocument::parse(QByteArrayView bytes) {
    for (qsizetype offset = 0; offset < bytes.size(); offset += kSliceBytes) {
        if (auto restart = parseSlice(bytes.sliced(offset, std::min(kSliceBytes, bytes.size() - offset))))
            return offset + *restart;
        if (fed_ - boundary_ > maxElementBytes_)
            throwTooLarge();
    }
    return std::nullopt;
}

std::optional<qsizetype> ExpatDocument::parseSlice(QByteArrayView slice) {
    const qint64 sliceStart = fed_;
    const XML_Status status = XML_Parse(parser_.get(), slice.data(), int(slice.size()), XML_FALSE);
    fed_ += slice.size();
    if (status == XML_STATUS_OK) {
        lastByte_ = slice.back();
        return std::nullopt;
    }
    if (failure_)
        std::rethrow_exception(failure_);
    if (rootClosedAt_)
        return qsizetype(*rootClosedAt_ - sliceStart);
    const qint64 errorAt = XML_GetCurrentByteIndex(parser_.get());
    if (XML_GetErrorCode(parser_.get()) == XML_ERROR_MISPLACED_XML_PI && !builder_.insideElement()) {
        const qsizetype end = declarationEnd(slice, qsizetype(errorAt - sliceStart));
        if (end >= 0)
            return end;
    }
    throwMalformed(slice, sliceStart);
}

// Where the XML declaration expat stopped at ends. Expat reports it only once
// it is complete, but its start may lie in an earlier piece; it ends at the
// first "?>".
qsizetype ExpatDocument::declarationEnd(QByteArrayView slice, qsizetype start) const {
    if (start < 0 && lastByte_ == '?' && slice.startsWith('>'))
        return 1;
    const qsizetype close = slice.indexOf("?>", std::max<qsizetype>(start, 0));
    return close < 0 ? -1 : close + 2;
}

void ExpatDocument::throwMalformed(QByteArrayView slice, qint64 sliceStart) const {
    const qint64 errorAt = XML_GetCurrentByteIndex(parser_.get());
    // Expat points just past the "<!" of a declaration in content.
    const qint64 inSlice = errorAt - sliceStart;
    if (inSlice >= 2 && slice.sliced(inSlice - 2).startsWith("<!")) {
        throw StreamParseException(Reason::RestrictedXml,
                                   QStringLiteral("XMPP forbids document type and entity declarations; refused at byte %1")
                                       .arg(streamPosition(errorAt - 2)));
    }
    throw StreamParseException(Reason::MalformedXml,
                               QStringLiteral("Malformed XML in the inbound stream at byte %1: %2")
                                   .arg(streamPosition(errorAt))
                                   .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser_.get())))));
}

void ExpatDocument::onStart(const char *name, const char **attributes) {
    if (depth_++ == 0)
        return; // the synthetic root
    builder_.startElement(name, attributes);
    if (!builder_.insideElement())
        endTopLevelItem(); // a stream start tag
}

void ExpatDocument::onEnd() {
    if (--depth_ == 0) {
        builder_.endOuterStream();
        rootClosedAt_ = eventEnd();
        stop();
        return;
    }
    if (builder_.elementDepth() == 1) {
        // Checked before the builder hands the element out.
        endTopLevelItem();
        builder_.endElement();
    } else {
        builder_.endElement();
        if (!builder_.insideElement())
            boundary_ = eventEnd(); // a stream end tag
    }
}

void ExpatDocument::endTopLevelItem() {
    const qint64 end = eventEnd();
    if (end - boundary_ > maxElementBytes_)
        throwTooLarge();
    boundary_ = end;
}

void ExpatDocument::throwTooLarge() const {
    throw StreamParseException(Reason::TooLarge,
                               QStringLiteral("Inbound top-level element exceeds %1 bytes").arg(maxElementBytes_));
}

void ExpatDocument::onText(const char *data, int length) {
    if (builder_.insideElement())
        builder_.text(data, length);
    else
        boundary_ = eventEnd();
}

void ExpatDocument::refuse(const char *what) const {
    throw StreamParseException(Reason::RestrictedXml, QStringLiteral("XMPP forbids %1; refused at byte %2")
                                                          .arg(QLatin1StringView(what))
                                                          .arg(streamPosition(XML_GetCurrentByteIndex(parser_.get()))));
}

// For the end of an empty element tag expat reports a count of 0 at the
// tag's end, so this holds for every event.
qint64 ExpatDocument::eventEnd() const {
    return XML_GetCurrentByteIndex(parser_.get()) + XML_GetCurrentByteCount(parser_.get());
}

qint64 ExpatDocument::streamPosition(qint64 documentPosition) const {
    return streamOffset_ + documentPosition - kSyntheticRoot.size();
}

void ExpatDocument::stop() {
    stopped_ = true;
    XML_StopParser(parser_.get(), XML_FALSE);
}

} // namespace vexal
