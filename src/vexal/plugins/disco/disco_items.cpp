/*
 * Reads and writes the "query" element of a disco#items exchange. The container checks its own
 * name and keeps the node, while each "item" child is converted by DiscoItem, in document order
 * both ways.
 */
#include "vexal/plugins/disco/disco_items.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

DiscoItems DiscoItems::fromXml(const XmlElement &element) {
    if (element.localName() != u"query")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("query"));
    DiscoItems list;
    list.node = attributeByLocalName(element, u"node");
    for (const XmlElement *child : element.childElementRange()) {
        // Only the local name is compared, so an "item" is accepted whatever its namespace.
        // Duplicates are kept as separate entries.
        if (child->localName() == u"item")
            list.items.push_back(DiscoItem::fromXml(*child));
    }
    return list;
}

XmlElement DiscoItems::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("query"), {{QStringLiteral("node"), nonEmpty(node)}},
                                                Namespaces::get(QStringLiteral("DISCO_ITEMS")));
    for (const DiscoItem &item : items)
        element.appendChild(item.toXml());
    return element;
}

} // namespace vexal
