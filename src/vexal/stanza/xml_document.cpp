/*
 * Feeds the whole text to a parser of its own and accepts exactly one finished element; a stream
 * header, a stream footer or a second element makes it throw instead.
 */
#include "vexal/stanza/xml_document.h"

#include "vexal/parser/stream_parser.h"

#include <stdexcept>

namespace vexal {

XmlElement XmlDocument::parse(const QString &text) {
    StreamParser parser;
    std::optional<XmlElement> root;
    for (auto &object : parser.feed(text)) {
        auto *element = std::get_if<StreamElement>(&object);
        if (!element || root)
            throw std::invalid_argument("not a single XML element");
        root = element->element(); // a detached copy
    }
    if (!root)
        throw std::invalid_argument("no complete XML element");
    return std::move(*root);
}

} // namespace vexal
