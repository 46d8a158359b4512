#pragma once

#include "vexal/xml/xml_element.h"

#include <QStringView>

#include <string>

namespace vexal::testing {

// The element tree of an XML text as the stream delivers it: qualified names,
// attributes (namespace declarations included) in document order, text.
// White space between elements is dropped so fixtures can be indented.
// Throws on malformed XML.
XmlElement parseXml(QStringView text);

// The serialised element, as std::string for readable failure output.
std::string xml(const XmlElement &element);

// A copy whose attributes are sorted by name at every level, for comparing
// elements whose writers give no attribute order.
XmlElement sortedAttributes(const XmlElement &element);

// sortedAttributes, serialised: equal texts mean the same XML.
std::string canonicalXml(const XmlElement &element);
std::string canonicalXml(QStringView text);

} // namespace vexal::testing
