/*
 * Parses a stream of XML arriving in pieces and builds a tree of nodes for each top-level element,
 * which it drops and counts when that element ends. The constructor feeds an opening root tag that
 * is never closed, so the elements passed to feed() later are children of one unfinished document.
 * Expat calls onStart, onText and onEnd from within feed(); they share depth_ and open_, the stack
 * of elements still open inside the root.
 */
#include "bare_expat_reader.h"

#include <expat.h>

#include <new>
#include <stdexcept>

namespace bench {

namespace {
constexpr std::string_view kSyntheticRoot = "<root>";
} // namespace

void BareExpatReader::ParserDeleter::operator()(XML_ParserStruct *parser) const noexcept { XML_ParserFree(parser); }

BareExpatReader::BareExpatReader() : parser_(XML_ParserCreate("UTF-8")) {
    if (!parser_)
        throw std::bad_alloc();
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), onStart, onEnd);
    XML_SetCharacterDataHandler(parser_.get(), onText);
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 6)
    // Same setting as the library's reader, so both hand out elements as soon as they end.
    XML_SetReparseDeferralEnabled(parser_.get(), XML_FALSE);
#endif
    feed(kSyntheticRoot);
}

BareExpatReader::~BareExpatReader() = default;

void BareExpatReader::feed(std::string_view piece) {
    if (XML_Parse(parser_.get(), piece.data(), int(piece.size()), XML_FALSE) != XML_STATUS_OK)
        throw std::runtime_error(XML_ErrorString(XML_GetErrorCode(parser_.get())));
}

void BareExpatReader::onStart(void *self, const char *name, const char **attributes) {
    auto &reader = *static_cast<BareExpatReader *>(self);
    // Depth 0 is the synthetic root itself, which gets no node and never enters open_.
    if (reader.depth_++ == 0)
        return;
    auto node = std::make_unique<Node>();
    node->name = name;
    for (const char **attribute = attributes; *attribute; attribute += 2)
        node->attributes.emplace_back(attribute[0], attribute[1]);
    // Taken before the move below: open_ holds plain pointers, while topLevel_ or the parent's
    // children own the node.
    Node *raw = node.get();
    if (reader.open_.empty())
        reader.topLevel_ = std::move(node);
    else
        reader.open_.back()->children.push_back(std::move(node));
    reader.open_.push_back(raw);
}

void BareExpatReader::onEnd(void *self, const char *) {
    auto &reader = *static_cast<BareExpatReader *>(self);
    if (--reader.depth_ == 0)
        return;
    reader.open_.pop_back();
    if (reader.open_.empty()) {
        reader.topLevel_.reset();
        ++reader.completed_;
    }
}

void BareExpatReader::onText(void *self, const char *data, int length) {
    auto &reader = *static_cast<BareExpatReader *>(self);
    if (!reader.open_.empty())
        reader.open_.back()->text.append(data, std::size_t(length));
}

} // namespace bench
