#pragma once

#include "vexal/plugins/pubsub/pubsub_item.h"

#include <QString>

#include <optional>

namespace vexal {

// A retraction: the "retract" request of a pubsub element, or the "retract"
// notice inside an event's items.
class PubSubRetract {
public:
    std::optional<QString> node;
    std::optional<QString> notify;
    // The retracted item's id, as a notice carries it; without it a notice
    // would not say what was retracted.
    std::optional<QString> id;
    std::optional<PubSubItem> item;

    // Every child element is read as an item; the last one wins.
    static PubSubRetract fromXml(const XmlElement &element);

    XmlElement toXml() const;
};

} // namespace vexal
