/*
 * Turns the resource-binding payload of XMPP into XML and back, treating an empty field and an
 * absent child as the same thing.
 */
#include "vexal/client/bind.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_helpers.h"

namespace vexal {

const QString &Bind::xmlNamespace() {
    static const QString ns = QStringLiteral("urn:ietf:params:xml:ns:xmpp-bind");
    return ns;
}

Bind Bind::fromXml(const XmlElement &element) {
    Bind bind;
    // Absent children leave their fields empty, which Session::bind() checks for the jid.
    if (const auto *resource = element.firstChild(u"resource"))
        bind.resource = resource->innerText().trimmed();
    if (const auto *jid = element.firstChild(u"jid"))
        bind.jid = jid->innerText().trimmed();
    return bind;
}

XmlElement Bind::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("bind"), {}, xmlNamespace());
    // Without a resource the child is left out, and the server picks one.
    if (!resource.isEmpty())
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("resource"), {}, std::nullopt, resource));
    if (!jid.isEmpty())
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("jid"), {}, std::nullopt, jid));
    return element;
}

} // namespace vexal
