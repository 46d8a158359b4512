#pragma once

#include "vexal/parser/name_cache.h"
#include "vexal/parser/stream_object.h"
#include "vexal/xml/xml_element.h"

#include <memory>
#include <string>
#include <vector>

namespace vexal {

// Turns the XML events of the inbound stream into stream objects: a
// "stream:stream" start tag outside any element opens a stream (a header, or
// a footer when it has no attributes), its end tag closes it (a footer), and
// every other element outside an element is a top-level element, built into a
// tree and handed out once its end tag arrives. Names, values and text come
// in expat's UTF-8 and are converted once each.
class StreamTreeBuilder {
public:
    explicit StreamTreeBuilder(int maxDepth);

    // `attributes`: name, value, name, value, ..., null. Throws
    // StreamParseException when the element would nest too deep.
    void startElement(const char *name, const char **attributes);
    void endElement();
    void text(const char *data, int length);

    // The end tag of a stream whose start tag came before this document.
    void endOuterStream();
    // A new XML document starts: the streams it does not close are forgotten.
    void startDocument();

    // A top-level element has started and not ended yet.
    bool insideElement() const noexcept { return !open_.empty(); }
    // How deep inside the top-level element the builder is (0: outside).
    int elementDepth() const noexcept { return int(open_.size()); }

    // Headers and footers first, then elements, each in document order.
    std::vector<StreamObject> takeObjects();

private:
    struct OpenStream {
        XmlElement tag; // name and attributes only
        bool isHeader;  // false: the attribute-less form, which only ends a stream
    };

    void startStream(std::unique_ptr<XmlElement> tag);
    void flushText();
    const XmlElement *streamContext() const;

    int maxDepth_;
    std::vector<OpenStream> streams_;
    std::unique_ptr<XmlElement> topLevel_;
    std::vector<XmlElement *> open_; // from the top-level element down
    std::string text_;               // UTF-8 of the current run of text
    std::vector<StreamObject> marks_;
    std::vector<StreamObject> elements_;
    NameCache names_;
};

} // namespace vexal
