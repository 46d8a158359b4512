/*
 * Owns one top-level element, either alone or beneath a fresh copy of the stream's start tag. The
 * constructors defined here lead to adopt(), which chooses by whether a stream tag was given and
 * points element_ into the tree that owner_ holds. A copy passes on the other element's parent,
 * null when it stands alone, so both forms survive.
 */
#include "vexal/parser/stream_element.h"

#include <utility>

namespace vexal {

StreamElement::StreamElement(std::unique_ptr<XmlElement> element) { adopt(nullptr, std::move(element)); }

StreamElement::StreamElement(const XmlElement &streamTag, std::unique_ptr<XmlElement> element) {
    adopt(&streamTag, std::move(element));
}

StreamElement::StreamElement(const StreamElement &other) {
    adopt(other.element_->parent(), std::make_unique<XmlElement>(*other.element_));
}

StreamElement &StreamElement::operator=(const StreamElement &other) {
    // The copy is complete before the move, so a throw while copying leaves this element as it
    // was.
    if (this != &other)
        *this = StreamElement(other);
    return *this;
}

StreamElement::~StreamElement() = default;

void StreamElement::adopt(const XmlElement *streamTag, std::unique_ptr<XmlElement> element) {
    if (!streamTag) {
        owner_ = std::move(element);
        element_ = owner_.get();
        return;
    }
    // Only the start tag: the root's other children belong to other elements.
    owner_ = std::make_unique<XmlElement>(streamTag->qualifiedName());
    for (const auto &attribute : streamTag->attributes())
        owner_->appendAttribute(attribute.name, attribute.value);
    element_ = &owner_->appendChild(std::move(element));
}

} // namespace vexal
