/*
 * Converts a delayed-delivery stamp between its XML element and a DelayStanza. Reading checks
 * neither the element's name nor its namespace, so choosing the right element is up to the caller;
 * writing produces "delay" in the same namespace that tag() is built from.
 */
#include "vexal/plugins/delay/delay_stanza.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

namespace {
QString delayNamespace() { return QStringLiteral("urn:xmpp:delay"); }
} // namespace

// Built on the first call and kept from then on, so the returned reference stays valid.
const QString &DelayStanza::tag() {
    static const QString tag = makeTag(delayNamespace(), QStringLiteral("delay"));
    return tag;
}

DelayStanza DelayStanza::fromXml(const XmlElement &element) {
    DelayStanza delay;
    if (const auto from = attributeByLocalName(element, u"from"))
        delay.from = JabberID::unvalidated(*from);
    delay.stamp = attributeByLocalName(element, u"stamp");
    delay.text = element.innerText();
    return delay;
}

XmlElement DelayStanza::toXml() const {
    // The namespace goes in as a plain "xmlns" attribute, which is why the namespace argument
    // below is nullopt.
    XmlAttributeList attributes{{QStringLiteral("xmlns"), delayNamespace()}};
    if (from)
        attributes.emplace_back(QStringLiteral("from"), from->toString());
    if (stamp && !stamp->isEmpty())
        attributes.emplace_back(QStringLiteral("stamp"), *stamp);
    return VexalUtils::xmlElement(QStringLiteral("delay"), attributes, std::nullopt,
                                  text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

} // namespace vexal
