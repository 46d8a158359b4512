/*
 * Converts an origin-id element to and from OriginID, a plain holder for the id text.
 */
#include "vexal/plugins/sid/origin_id.h"

#include "vexal/stanza/missing_attribute_error.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

namespace {
QString sidNamespace() { return QStringLiteral("urn:xmpp:sid:0"); }
} // namespace

const QString &OriginID::tag() {
    static const QString tag = makeTag(sidNamespace(), QStringLiteral("origin-id"));
    return tag;
}

OriginID OriginID::fromXml(const XmlElement &element) {
    auto id = attributeByLocalName(element, u"id");
    // A missing attribute is the one case rejected here; the text that was found is moved into the
    // result without a check of its content.
    if (!id)
        throw MissingAttributeError("origin-id", "id");
    return OriginID(std::move(*id));
}

XmlElement OriginID::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("origin-id"), {{QStringLiteral("id"), id}}, sidNamespace());
}

} // namespace vexal
