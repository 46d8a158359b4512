/*
 * Converts one "identity" element of a disco#info answer to an Identity and back; DiscoInformation
 * calls it for each such child.
 */
#include "vexal/plugins/disco/identity.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

Identity Identity::fromXml(const XmlElement &element) {
    if (element.localName() != u"identity")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("identity"));
    // The values fill the members in declaration order: name, category, type. They share one type,
    // so the compiler would not notice if the two orders drifted apart.
    return {attributeByLocalName(element, u"name"), attributeByLocalName(element, u"category"),
            attributeByLocalName(element, u"type")};
}

XmlElement Identity::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("identity"), {{QStringLiteral("name"), nonEmpty(name)},
                                                               {QStringLiteral("category"), nonEmpty(category)},
                                                               {QStringLiteral("type"), nonEmpty(type)}});
}

} // namespace vexal
