/*
 * Converts between an XML element and a generic tree. Reading goes down the children: each becomes
 * a payload object where a class can read it, and otherwise another Node, read the same way.
 * Writing rebuilds the element from attributes, text and both child lists.
 */
#include "vexal/stanza/node.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/xml/name_is.h"

namespace vexal {

Node Node::fromXml(const XmlElement &element) {
    Node node(element.localNameString());
    node.content = element.innerText();
    // Attributes whose local names agree share one entry, which keeps the place of the first and
    // the value of the last.
    for (const auto &attribute : element.attributes())
        node.setAttribute(localNameStringOf(attribute.name), attribute.value);
    for (const XmlElement *child : element.childElementRange()) {
        // Declared outside the try, so that a reader that throws leaves it null and the child
        // takes the generic path below.
        StanzaPtr payload;
        try {
            payload = Stanza::tryPayloadFromChild(*child);
        } catch (...) {
        }
        if (payload)
            node.stanzas.push_back(std::move(payload));
        else
            node.nodes.push_back(Node::fromXml(*child));
    }
    return node;
}

XmlElement Node::toXml() const {
    XmlAttributeList list;
    list.reserve(attributes.size());
    for (const auto &attribute : attributes)
        list.emplace_back(attribute.name, attribute.value);
    XmlElement element = VexalUtils::xmlElement(name, list);
    // `content` joins the text of all descendants: written next to children
    // that write their own text, it would appear twice.
    if (content && !content->isEmpty() && nodes.empty() && stanzas.empty())
        element.appendText(*content);
    // Generic children are written before payloads, so a mixed order in the source is not
    // restored.
    for (const auto &child : nodes)
        element.appendChild(child.toXml());
    for (const auto &stanza : stanzas)
        element.appendChild(stanza->toXml());
    return element;
}

QString Node::toString() const { return toXml().toString(); }

std::optional<QString> Node::attribute(QStringView localName) const {
    for (const auto &attribute : attributes) {
        if (sameName(attribute.name, localName))
            return attribute.value;
    }
    return std::nullopt;
}

void Node::setAttribute(const QString &localName, const QString &value) {
    for (auto &attribute : attributes) {
        if (attribute.name == localName) {
            attribute.value = value;
            return;
        }
    }
    attributes.push_back({localName, value});
}

} // namespace vexal
