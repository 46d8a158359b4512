/*
 * Reads and writes the "query" element of a disco#info exchange. The element's own name is checked
 * first, then each child is sorted by local name and handed to Identity or Feature, whose
 * exceptions pass straight through to the caller. Writing rebuilds the element from the two lists.
 */
#include "vexal/plugins/disco/disco_information.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

DiscoInformation DiscoInformation::fromXml(const XmlElement &element) {
    if (element.localName() != u"query")
        throw VexalInternalException::invalidNode(element.localName().toString(), QStringLiteral("query"));
    DiscoInformation information;
    information.node = attributeByLocalName(element, u"node");
    for (const XmlElement *child : element.childElementRange()) {
        if (child->localName() == u"identity")
            information.identities.push_back(Identity::fromXml(*child));
        else if (child->localName() == u"feature")
            information.features.push_back(Feature::fromXml(*child));
    }
    return information;
}

XmlElement DiscoInformation::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("query"), {{QStringLiteral("node"), nonEmpty(node)}},
                                                Namespaces::get(QStringLiteral("DISCO_INFO")));
    // The two lists do not remember how their children were interleaved: feature, identity,
    // feature is written back as identity, feature, feature. Within each list the order is kept.
    for (const Identity &identity : identities)
        element.appendChild(identity.toXml());
    for (const Feature &feature : features)
        element.appendChild(feature.toXml());
    return element;
}

} // namespace vexal
