#pragma once

#include "vexal/plugins/pubsub/pubsub_item.h"

#include <QString>

#include <optional>

namespace vexal {

// The "publish" request of a pubsub element: a node and the item to publish.
class PubSubPublish {
public:
    std::optional<QString> node;
    std::optional<PubSubItem> item;

    // Every child element is read as an item; the last one wins.
    static PubSubPublish fromXml(const XmlElement &element);

    XmlElement toXml() const;
};

} // namespace vexal
