/*
 * Converts the publish-subscribe request element to and from its parts, in the plain or the owner
 * namespace. Reading sends each child to the matching type by local name and keeps unmatched ones
 * as generic nodes. Writing goes through the parts in a fixed order with the generic nodes last,
 * so the original order of children is not kept.
 */
#include "vexal/plugins/pubsub/pubsub_stanza.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {
namespace {

// Used for both reading and writing, so the two agree on the owner suffix.
QString pubsubNamespace(bool owner) {
    const QString plain = Namespaces::get(QStringLiteral("PUBSUB"));
    return owner ? plain + QStringLiteral("#owner") : plain;
}

} // namespace

PubSubStanza PubSubStanza::fromXml(const XmlElement &element) {
    PubSubStanza pubsub;
    // Anything but the exact owner namespace counts as plain, and toXml then writes the plain one.
    pubsub.owner = element.namespaceUri() == pubsubNamespace(true);
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView local = child->localName();
        if (local == u"publish") {
            pubsub.publish = PubSubPublish::fromXml(*child);
        } else if (local == u"retract") {
            pubsub.retract = PubSubRetract::fromXml(*child);
        } else if (local == u"configuration" || local == u"default") {
            // Both names share one slot, so the later child replaces the earlier.
            pubsub.configuration = Node::fromXml(*child);
        } else if (local == u"items") {
            // With several "items" children the items add up, while the node name is that of the
            // last.
            pubsub.itemsNode = child->attribute(u"node");
            for (const XmlElement *item : child->childElementRange())
                pubsub.items.push_back(PubSubItem::fromXml(*item));
        } else {
            pubsub.nodes.push_back(Node::fromXml(*child));
        }
    }
    return pubsub;
}

XmlElement PubSubStanza::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("pubsub"), {}, pubsubNamespace(owner));
    if (publish)
        element.appendChild(publish->toXml());
    if (retract)
        element.appendChild(retract->toXml());
    if (configuration)
        element.appendChild(configuration->toXml());
    // Either part is enough: a fetch request has a node and no items, and testing the items alone
    // would drop it.
    if (itemsNode || !items.empty()) {
        XmlElement &itemsElement =
            element.appendChild(VexalUtils::xmlElement(QStringLiteral("items"), {{QStringLiteral("node"), itemsNode}}));
        for (const auto &item : items)
            itemsElement.appendChild(item.toXml());
    }
    for (const auto &node : nodes)
        element.appendChild(node.toXml());
    return element;
}

} // namespace vexal
