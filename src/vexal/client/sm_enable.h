#pragma once

#include "vexal/stanza/packet.h"

namespace vexal {

// Asks the server to enable stream management; always with resumption.
class SMEnable : public Packet {
public:
    static SMEnable fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:enable"); }
    bool operator==(const SMEnable &) const = default;
};

} // namespace vexal
