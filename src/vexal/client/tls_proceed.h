#pragma once

#include "vexal/stanza/packet.h"

namespace vexal {

// The go-ahead for a TLS handshake.
class TLSProceed : public Packet {
public:
    static TLSProceed fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("proceed"); }
    bool operator==(const TLSProceed &) const = default;
};

} // namespace vexal
