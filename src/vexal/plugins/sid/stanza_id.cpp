/*
 * Converts a stanza-id element to and from StanzaID, where the id is required and the assigning
 * address is optional.
 */
#include "vexal/plugins/sid/stanza_id.h"

#include "vexal/stanza/missing_attribute_error.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

namespace {
QString sidNamespace() { return QStringLiteral("urn:xmpp:sid:0"); }
} // namespace

const QString &StanzaID::tag() {
    static const QString tag = makeTag(sidNamespace(), QStringLiteral("stanza-id"));
    return tag;
}

StanzaID StanzaID::fromXml(const XmlElement &element) {
    auto id = attributeByLocalName(element, u"id");
    if (!id)
        throw MissingAttributeError("stanza-id", "id");
    StanzaID stanzaId(std::move(*id));
    // Without this attribute the field stays unset and reading still succeeds.
    if (const auto by = attributeByLocalName(element, u"by"))
        stanzaId.by = JabberID::unvalidated(*by);
    return stanzaId;
}

XmlElement StanzaID::toXml() const {
    // Wrapping the address text in std::optional gives both branches of the conditional a common
    // type, so an unset address is passed on as nullopt.
    return VexalUtils::xmlElement(QStringLiteral("stanza-id"),
                                  {{QStringLiteral("id"), id},
                                   {QStringLiteral("by"), by ? std::optional(by->toString()) : std::nullopt}},
                                  sidNamespace());
}

} // namespace vexal
