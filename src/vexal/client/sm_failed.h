#pragma once

#include "vexal/stanza/node.h"
#include "vexal/stanza/packet.h"

#include <optional>

namespace vexal {

// The server refused to enable or resume; `condition` is its last child element.
class SMFailed : public Packet {
public:
    std::optional<Node> condition;

    // The condition's name ("item-not-found"), or "" without one.
    QString conditionText() const;

    static SMFailed fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:failed"); }
};

} // namespace vexal
