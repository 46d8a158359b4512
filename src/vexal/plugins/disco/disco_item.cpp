/*
 * Converts one "item" element of a disco#items answer to a DiscoItem and back; DiscoItems calls it
 * for each entry of its list.
 */
#include "vexal/plugins/disco/disco_item.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

DiscoItem DiscoItem::fromXml(const XmlElement &element) {
    if (element.localName() != u"item")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("item"));
    // Aggregate initialisation follows the declaration order jid, node, name. All three have the
    // same type, so reordering the members would still compile but mix up the values.
    return {attributeByLocalName(element, u"jid"), attributeByLocalName(element, u"node"),
            attributeByLocalName(element, u"name")};
}

XmlElement DiscoItem::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("item"), {{QStringLiteral("jid"), nonEmpty(jid)},
                                                           {QStringLiteral("node"), nonEmpty(node)},
                                                           {QStringLiteral("name"), nonEmpty(name)}});
}

} // namespace vexal
