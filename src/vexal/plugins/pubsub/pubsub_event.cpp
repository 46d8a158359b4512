/*
 * Converts a publish-subscribe notification to and from deleted nodes, published items and
 * retractions. One "items" element can mix items and retractions, so reading splits them into two
 * lists keyed by the same node name. Writing turns each list entry into an "items" element of its
 * own, and the lookups search the same lists.
 */
#include "vexal/plugins/pubsub/pubsub_event.h"

#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {
namespace {

// Finds the list for `node` or appends an empty one, which keeps first-appearance order and joins
// repeated nodes. The reference holds until another entry is added to the same map.
template <typename T>
std::vector<T> &entryFor(PubSubEvent::ByNode<T> &map, const QString &node) {
    for (auto &[key, list] : map) {
        if (key == node)
            return list;
    }
    return map.emplace_back(node, std::vector<T>{}).second;
}

// Null means the node was not mentioned; an empty list means it was, but without entries of this
// kind. The pointer refers into the event and must not outlive it or a change to its lists.
template <typename T>
const std::vector<T> *findEntry(const PubSubEvent::ByNode<T> &map, QStringView node) {
    for (const auto &[key, list] : map) {
        if (key == node)
            return &list;
    }
    return nullptr;
}

template <typename T>
void appendItemsElements(XmlElement &event, const PubSubEvent::ByNode<T> &map) {
    for (const auto &[node, list] : map) {
        XmlElement &items =
            event.appendChild(VexalUtils::xmlElement(QStringLiteral("items"), {{QStringLiteral("node"), node}}));
        for (const auto &entry : list)
            items.appendChild(entry.toXml());
    }
}

} // namespace

PubSubEvent PubSubEvent::fromXml(const XmlElement &element) {
    PubSubEvent event;
    for (const XmlElement *child : element.childElementRange()) {
        if (child->localName() == u"delete") {
            event.deletes.push_back(Node::fromXml(*child));
        } else if (child->localName() == u"items") {
            const QString node = child->attribute(u"node").value_or(QString());
            // The reference stays good through the inner loop because that loop adds entries to
            // `retracts`, a separate vector. Asking for it before the loop also records a node
            // whose element is empty.
            std::vector<PubSubItem> &items = entryFor(event.items, node);
            for (const XmlElement *entry : child->childElementRange()) {
                if (entry->localName() == u"item")
                    items.push_back(PubSubItem::fromXml(*entry));
                else if (entry->localName() == u"retract")
                    entryFor(event.retracts, node).push_back(PubSubRetract::fromXml(*entry));
            }
        }
    }
    return event;
}

XmlElement PubSubEvent::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("event"), {},
                                                Namespaces::get(QStringLiteral("PUBSUB")) + QStringLiteral("#event"));
    for (const auto &node : deletes)
        element.appendChild(node.toXml());
    // A node with one item and one retraction is written as two "items" elements with the same
    // node name. Reading them back fills the same two lists, as entryFor joins them by node.
    appendItemsElements(element, items);
    appendItemsElements(element, retracts);
    return element;
}

const std::vector<PubSubItem> *PubSubEvent::itemsOf(QStringView node) const { return findEntry(items, node); }

const std::vector<PubSubRetract> *PubSubEvent::retractsOf(QStringView node) const {
    return findEntry(retracts, node);
}

} // namespace vexal
