/*
 * Builds element trees from parse events and collects the finished stream objects. streams_ holds
 * the open stream tags, open_ the path from the current top-level element down to the innermost
 * open one, and topLevel_ owns that tree until its end tag moves it into elements_. Headers and
 * footers gather in marks_. takeObjects() hands over both lists and empties them.
 */
#include "vexal/parser/stream_tree_builder.h"

#include "vexal/parser/stream_parse_exception.h"

#include <cstring>
#include <utility>

namespace vexal {

namespace {
// Text buffers above this go back to the allocator after use, so that one
// huge element does not pin its size for the rest of the stream.
constexpr std::size_t kKeptTextCapacity = 64 * 1024;
} // namespace

StreamTreeBuilder::StreamTreeBuilder(int maxDepth) : maxDepth_(maxDepth) { open_.reserve(std::size_t(maxDepth)); }

void StreamTreeBuilder::startElement(const char *name, const char **attributes) {
    // Text gathered so far precedes this child, so it must be appended first to keep document
    // order.
    flushText();
    // Checked before the new element is added: with a limit of 64, one stream tag and 63 open
    // elements make the next start tag throw.
    if (int(streams_.size() + open_.size()) >= maxDepth_) {
        throw StreamParseException(StreamParseException::Reason::TooDeep,
                                   QStringLiteral("Inbound XML nests deeper than %1 levels").arg(maxDepth_));
    }
    NameCache::Name elementName = names_.elementName(name);
    auto element = std::make_unique<XmlElement>(std::move(elementName.text), elementName.localNameStart);
    std::size_t attributeCount = 0;
    // Names and values alternate up to a null: with two attributes, attributes[4] is the null.
    while (attributes[2 * attributeCount])
        ++attributeCount;
    element->reserveAttributes(attributeCount);
    for (const char **attribute = attributes; *attribute; attribute += 2) {
        // Namespace declarations, addresses and stanza types repeat as often
        // as names do; ids and time stamps are new each time.
        NameCache::Name attributeName = names_.attributeName(attribute[0]);
        element->appendAttribute(std::move(attributeName.text),
                                 attributeName.traits.declaration || attributeName.traits.repeatsValue
                                     ? names_.attributeValue(attribute[1], elementName.id, attributeName.id)
                                     : QString::fromUtf8(attribute[1]));
    }

    // While an element is open, even a "stream:stream" tag is an ordinary child.
    if (!open_.empty()) {
        open_.push_back(&open_.back()->appendChild(std::move(element)));
    } else if (std::strcmp(name, "stream:stream") == 0) {
        startStream(std::move(element));
    } else {
        topLevel_ = std::move(element);
        open_.push_back(topLevel_.get());
    }
}

void StreamTreeBuilder::startStream(std::unique_ptr<XmlElement> tag) {
    const bool isHeader = !tag->attributes().empty();
    if (isHeader)
        marks_.emplace_back(StreamHeader{{tag->attributes().begin(), tag->attributes().end()}});
    else
        marks_.emplace_back(StreamFooter{});
    // A tag without attributes is pushed too, so that its end tag has something to pop; the flag
    // then prevents a second footer.
    streams_.push_back({std::move(*tag), isHeader});
}

void StreamTreeBuilder::endElement() {
    if (open_.empty()) {
        // Expat matched it to a stream start tag, so one is open.
        const bool wasHeader = streams_.back().isHeader;
        streams_.pop_back();
        if (wasHeader)
            marks_.emplace_back(StreamFooter{});
        return;
    }
    // Must come before the pop, as the text belongs to the element being closed.
    flushText();
    open_.pop_back();
    if (!open_.empty())
        return;
    if (const XmlElement *context = streamContext())
        elements_.emplace_back(StreamElement(*context, std::move(topLevel_)));
    else
        elements_.emplace_back(StreamElement(std::move(topLevel_)));
}

// Expat may split one run of text over several calls, so the bytes are joined here and converted
// together at the next tag.
void StreamTreeBuilder::text(const char *data, int length) {
    // Text between top-level elements (white-space keep-alives) carries nothing.
    if (!open_.empty())
        text_.append(data, std::size_t(length));
}

void StreamTreeBuilder::endOuterStream() { marks_.emplace_back(StreamFooter{}); }

// Objects finished before the restart stay queued for takeObjects().
void StreamTreeBuilder::startDocument() { streams_.clear(); }

std::vector<StreamObject> StreamTreeBuilder::takeObjects() {
    // With a header in marks_ and elements a and b, the result is header, a, b. The moved-from
    // vectors are cleared because a move leaves their contents unspecified.
    std::vector<StreamObject> out = std::move(marks_);
    marks_.clear();
    if (out.empty()) {
        out = std::move(elements_);
    } else {
        out.reserve(out.size() + elements_.size());
        for (auto &element : elements_)
            out.push_back(std::move(element));
    }
    elements_.clear();
    return out;
}

void StreamTreeBuilder::flushText() {
    if (text_.empty() || open_.empty())
        return;
    open_.back()->appendText(QString::fromUtf8(text_.data(), qsizetype(text_.size())));
    if (text_.capacity() > kKeptTextCapacity)
        std::string().swap(text_);
    else
        text_.clear();
}

// Searches from the innermost stream outwards and skips tags without attributes, which announced
// no stream.
const XmlElement *StreamTreeBuilder::streamContext() const {
    for (auto stream = streams_.rbegin(); stream != streams_.rend(); ++stream) {
        if (stream->isHeader)
            return &stream->tag;
    }
    return nullptr;
}

} // namespace vexal
