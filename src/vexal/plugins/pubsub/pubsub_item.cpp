/*
 * Converts one item to and from its ids and payload, and renders it as text for people to read.
 * Tune and mood have typed fields of their own; other children go through the Stanza dispatch,
 * which picks the type by namespace and name. Writing goes through tune, mood and stanza in that
 * order, whatever the order read.
 */
#include "vexal/plugins/pubsub/pubsub_item.h"

#include "vexal/stanza/vexal_utils.h"
#include "vexal/stanza/xml_helpers.h"

namespace vexal {
namespace {

QString orNull(const std::optional<QString> &text) { return text.value_or(QStringLiteral("null")); }

// Serves the stanza pointer as well as the optional tune and mood, since each can be tested and
// followed with an arrow. An optional text prefers the plain overload above.
template <typename T>
QString orNull(const T &packet) {
    return packet ? packet->toXmlString() : QStringLiteral("null");
}

} // namespace

PubSubItem PubSubItem::fromXml(const XmlElement &element) {
    PubSubItem item;
    item.id = element.attribute(u"id");
    item.publisher = element.attribute(u"publisher");
    for (const XmlElement *child : element.childElementRange()) {
        // These names are caught before the dispatch whatever their namespace, so `stanza` stays
        // null for an item with nothing else in it.
        if (child->localName() == u"tune")
            item.tune = Tune::fromXml(*child);
        else if (child->localName() == u"mood")
            item.mood = Mood::fromXml(*child);
        else
            item.stanza = Stanza::payloadFromXml(VexalUtils::generateNamespacedElement(*child), *child);
    }
    return item;
}

XmlElement PubSubItem::toXml() const {
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("item"), {{QStringLiteral("id"), nonEmpty(id)}, {QStringLiteral("publisher"), nonEmpty(publisher)}});
    if (tune)
        element.appendChild(tune->toXml());
    if (mood)
        element.appendChild(mood->toXml());
    if (stanza)
        element.appendChild(stanza->toXml());
    return element;
}

QString PubSubItem::toString() const {
    return QStringLiteral("PubSub Item (id: ") + orNull(id) + QStringLiteral(", publisher: ") + orNull(publisher) +
           QStringLiteral(", stanza: ") + orNull(stanza) + QStringLiteral(", tune: ") + orNull(tune) +
           QStringLiteral(", mood: ") + orNull(mood) + QStringLiteral(") ");
}

} // namespace vexal
