#pragma once

#include "vexal/stanza/packet.h"

namespace vexal {

// Asks the other side how many stanzas it has handled.
class SMRequest : public Packet {
public:
    static SMRequest fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:request"); }
    bool operator==(const SMRequest &) const = default;
};

} // namespace vexal
