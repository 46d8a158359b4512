#include "vexal/log/stanza_log_text.h"

#include "vexal/stanza/xml_document.h"

namespace vexal {

namespace {

bool namesSecretNode(const XmlElement &element) {
    const auto node = element.attribute(u"node");
    return node && *node == kSecretKeysNode;
}

// iq/pubsub/{publish,items,retract} and message/event/items: the node is
// named two levels below the stanza.
bool carriesSecretNode(const XmlElement &stanza) {
    const QStringView name = stanza.localName();
    if (name != u"iq" && name != u"message")
        return false;
    for (const XmlElement *child : stanza.childElementRange()) {
        for (const XmlElement *grandchild : child->childElementRange()) {
            if (namesSecretNode(*grandchild))
                return true;
        }
    }
    return false;
}

XmlElement withAttributesOf(const XmlElement &element) {
    XmlElement copy(element.qualifiedName());
    for (const XmlAttribute &attribute : element.attributes())
        copy.appendAttribute(attribute.name, attribute.value);
    return copy;
}

// A copy in which every `item` under an element naming the secret-key node
// holds the marker instead of its content.
XmlElement elided(const XmlElement &element, bool underSecretNode) {
    XmlElement copy = withAttributesOf(element);
    for (const XmlNode &node : element.children()) {
        if (!node.isElement()) {
            copy.appendText(QStringView(node.text()));
            continue;
        }
        const XmlElement &child = node.element();
        if (underSecretNode && child.localName() == u"item") {
            XmlElement item = withAttributesOf(child);
            item.appendText(kSecretKeyElided);
            copy.appendChild(std::move(item));
        } else {
            copy.appendChild(elided(child, underSecretNode || namesSecretNode(child)));
        }
    }
    return copy;
}

} // namespace

QString stanzaLogText(const XmlElement &element) {
    if (!carriesSecretNode(element))
        return element.toString();
    return elided(element, false).toString();
}

QString stanzaLogText(const QString &text) {
    if (!text.startsWith(u"<iq") || !text.contains(kSecretKeysNode))
        return text;
    try {
        return stanzaLogText(XmlDocument::parse(text));
    } catch (...) {
        // Unreadable, yet naming the node: write nothing of it.
        return kSecretKeyElided.toString();
    }
}

} // namespace vexal
