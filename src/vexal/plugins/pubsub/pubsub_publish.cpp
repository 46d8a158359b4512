/*
 * Converts a publish request to and from its target node and a single item, which PubSubItem reads
 * and writes.
 */
#include "vexal/plugins/pubsub/pubsub_publish.h"

#include "vexal/stanza/vexal_utils.h"

namespace vexal {

PubSubPublish PubSubPublish::fromXml(const XmlElement &element) {
    PubSubPublish publish;
    publish.node = element.attribute(u"node");
    for (const XmlElement *child : element.childElementRange())
        publish.item = PubSubItem::fromXml(*child);
    return publish;
}

XmlElement PubSubPublish::toXml() const {
    // An empty node name is passed on as absent, the same as an unset one.
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("publish"), {{QStringLiteral("node"), node && !node->isEmpty() ? node : std::nullopt}});
    if (item)
        element.appendChild(item->toXml());
    return element;
}

} // namespace vexal
