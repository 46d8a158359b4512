#pragma once

#include "vexal/xml/xml_element.h"

#include <QString>

namespace vexal {

// Reads a complete XML document, for building stanzas from text.
class XmlDocument {
public:
    // The root element. Throws when the text is not one well-formed element.
    static XmlElement parse(const QString &text);
};

} // namespace vexal
