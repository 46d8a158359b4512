#pragma once

#include "vexal/stanza/packet.h"

namespace vexal {

// The STARTTLS feature and request; `required` when the server insists.
class StartTLS : public Packet {
public:
    bool required = false;

    static StartTLS fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("starttls"); }
    bool operator==(const StartTLS &) const = default;
};

} // namespace vexal
