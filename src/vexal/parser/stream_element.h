#pragma once

#include "vexal/xml/xml_element.h"

#include <memory>

namespace vexal {

// One complete top-level element of the stream: an RFC 7395 frame, or a
// child of an RFC 6120 "stream:stream" root.
//
// A child of a stream root keeps that root as its parent, as a bare start tag
// (name and attributes, no other children), so namespaces declared on the
// stream resolve through `XmlElement::namespaceUri()` and `lookupNamespace()`.
// Copies are deep and keep that parent.
class StreamElement {
public:
    // An element that stands alone.
    explicit StreamElement(std::unique_ptr<XmlElement> element);
    // An element inside the stream root whose start tag is `streamTag`.
    StreamElement(const XmlElement &streamTag, std::unique_ptr<XmlElement> element);

    StreamElement(const StreamElement &other);
    StreamElement &operator=(const StreamElement &other);
    StreamElement(StreamElement &&) noexcept = default;
    StreamElement &operator=(StreamElement &&) noexcept = default;
    ~StreamElement();

    XmlElement &element() noexcept { return *element_; }
    const XmlElement &element() const noexcept { return *element_; }

    // Compares the elements only, not their stream roots.
    bool operator==(const StreamElement &other) const { return *element_ == *other.element_; }

private:
    void adopt(const XmlElement *streamTag, std::unique_ptr<XmlElement> element);

    // The element itself, or the bare stream root that holds it.
    std::unique_ptr<XmlElement> owner_;
    XmlElement *element_ = nullptr;
};

} // namespace vexal
