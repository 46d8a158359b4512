/*
 * Converts a retraction to and from its attributes and an optional item. The one type covers both
 * the request and the notice, so each attribute may be missing.
 */
#include "vexal/plugins/pubsub/pubsub_retract.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_helpers.h"

namespace vexal {

PubSubRetract PubSubRetract::fromXml(const XmlElement &element) {
    PubSubRetract retract;
    // Stays unset for a notice that names no node itself; PubSubEvent files such a notice under
    // the node of the surrounding "items".
    retract.node = element.attribute(u"node");
    retract.notify = element.attribute(u"notify");
    retract.id = element.attribute(u"id");
    // Earlier children are read in full before being replaced, so an error in one of them still
    // ends the reading.
    for (const XmlElement *child : element.childElementRange())
        retract.item = PubSubItem::fromXml(*child);
    return retract;
}

XmlElement PubSubRetract::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("retract"), {{QStringLiteral("node"), nonEmpty(node)},
                                                                            {QStringLiteral("notify"), nonEmpty(notify)},
                                                                            {QStringLiteral("id"), nonEmpty(id)}});
    if (item)
        element.appendChild(item->toXml());
    return element;
}

} // namespace vexal
