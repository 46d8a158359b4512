#pragma once

#include "vexal/plugins/pubsub/pubsub_item.h"
#include "vexal/plugins/pubsub/pubsub_publish.h"
#include "vexal/plugins/pubsub/pubsub_retract.h"
#include "vexal/stanza/message_stanza.h"
#include "vexal/stanza/node.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// The publish-subscribe request element ("pubsub", plain or owner namespace).
class PubSubStanza : public MessageStanza {
public:
    std::optional<PubSubPublish> publish;
    std::optional<PubSubRetract> retract;
    std::optional<Node> configuration; // the "configuration" or "default" child
    // The "items" child: its node and its items (a fetch request or its result).
    std::optional<QString> itemsNode;
    std::vector<PubSubItem> items;
    std::vector<Node> nodes; // every other child
    // Read from the owner namespace; written back in it, since owner
    // requests mean something else in the plain namespace.
    bool owner = false;

    // Children by local name. Every item is read, so one that fails fails
    // the whole element.
    static PubSubStanza fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("pubsub"); }
};

} // namespace vexal
