/*
 * Converts one "feature" element of a disco#info answer to a Feature and back.
 */
#include "vexal/plugins/disco/feature.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

Feature Feature::fromXml(const XmlElement &element) {
    if (element.localName() != u"feature")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("feature"));
    // A feature without "var" is still accepted and holds none, so callers must test it before
    // use.
    return {attributeByLocalName(element, u"var")};
}

XmlElement Feature::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("feature"), {{QStringLiteral("var"), nonEmpty(var)}});
}

} // namespace vexal
