/*
 * Converts a push-disable request between its XML element and a Disable value: reading insists on
 * a jid and takes the node as found, while writing emits the jid in full form.
 */
#include "vexal/plugins/push/disable.h"

#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

namespace {
QString pushNamespace() { return QStringLiteral("urn:xmpp:push:0"); }
} // namespace

const QString &Disable::tag() {
    static const QString tag = makeTag(pushNamespace(), QStringLiteral("disable"));
    return tag;
}

Disable Disable::fromXml(const XmlElement &element) {
    const auto jid = element.attribute(u"jid");
    if (!jid)
        throw VexalInternalException(QStringLiteral("Push disable request without a jid attribute"),
                                     QStringLiteral("MISSING_ATTRIBUTE"),
                                     QStringLiteral("The disable element must name the app server in its jid attribute"));
    return Disable(JabberID(*jid), element.attribute(u"node"));
}

XmlElement Disable::toXml() const {
    XmlAttributeList attributes{{QStringLiteral("xmlns"), pushNamespace()}, {QStringLiteral("jid"), jid.full()}};
    // An unset node and an empty one give the same element, with no node attribute. A request read
    // with an empty node is therefore written back without it.
    if (node && !node->isEmpty())
        attributes.emplace_back(QStringLiteral("node"), *node);
    return VexalUtils::xmlElement(QStringLiteral("disable"), attributes);
}

} // namespace vexal
