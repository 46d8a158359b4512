#pragma once

#include "vexal/plugins/pubsub/pubsub_item.h"
#include "vexal/plugins/pubsub/pubsub_retract.h"
#include "vexal/stanza/message_stanza.h"
#include "vexal/stanza/node.h"

#include <QString>

#include <utility>
#include <vector>

namespace vexal {

// The publish-subscribe notification element ("event" in the #event namespace).
class PubSubEvent : public MessageStanza {
public:
    // Lists keyed by node name, in order of first appearance.
    template <typename T>
    using ByNode = std::vector<std::pair<QString, std::vector<T>>>;

    std::vector<Node> deletes;
    ByNode<PubSubItem> items;
    ByNode<PubSubRetract> retracts;

    // Children "delete" and "items" by local name; others are ignored. An
    // "items" without a node is keyed "". Every item is read, so one that
    // fails fails the whole event.
    static PubSubEvent fromXml(const XmlElement &element);

    // Deletes, then one "items" per items entry, then one per retracts entry.
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("pubsubevent"); }

    // The list under `node`, or null when there is no entry for it.
    const std::vector<PubSubItem> *itemsOf(QStringView node) const;
    const std::vector<PubSubRetract> *retractsOf(QStringView node) const;
};

} // namespace vexal
