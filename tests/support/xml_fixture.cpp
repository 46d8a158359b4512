/*
 * Turns XML text into element trees and trees into text that tests can compare. parseXml drops
 * indentation; canonicalXml sorts the attributes before serialising, and its text overload goes
 * through parseXml first. The element overload keeps white space as it finds it.
 */
#include "xml_fixture.h"

#include "vexal/stanza/xml_document.h"

#include <algorithm>

namespace vexal::testing {

namespace {

// Rebuilds the tree without the white space that only indents.
XmlElement withoutIndentation(const XmlElement &element) {
    XmlElement copy(element.qualifiedName());
    for (const auto &attribute : element.attributes())
        copy.appendAttribute(attribute.name, attribute.value);
    for (const XmlNode &child : element.children()) {
        if (child.isElement())
            copy.appendChild(withoutIndentation(child.element()));
        else if (!child.text().trimmed().isEmpty())
            copy.appendText(child.text());
    }
    return copy;
}

} // namespace

XmlElement parseXml(QStringView text) { return withoutIndentation(XmlDocument::parse(text.toString())); }

std::string xml(const XmlElement &element) { return element.toString().toStdString(); }

XmlElement sortedAttributes(const XmlElement &element) {
    XmlElement copy(element.qualifiedName());
    // Sorts a copy, so the element passed in keeps its own order.
    auto attributes = element.attributes();
    std::sort(attributes.begin(), attributes.end(),
              [](const XmlAttribute &a, const XmlAttribute &b) { return a.name < b.name; });
    for (auto &attribute : attributes)
        copy.appendAttribute(std::move(attribute.name), std::move(attribute.value));
    // Children and text keep their order, since that is part of the content: <a to='x' id='1'/>
    // equals <a id='1' to='x'/>, but swapped children still differ.
    for (const XmlNode &child : element.children()) {
        if (child.isElement())
            copy.appendChild(sortedAttributes(child.element()));
        else
            copy.appendText(child.text());
    }
    return copy;
}

std::string canonicalXml(const XmlElement &element) { return sortedAttributes(element).toString().toStdString(); }

std::string canonicalXml(QStringView text) { return canonicalXml(parseXml(text)); }

} // namespace vexal::testing
