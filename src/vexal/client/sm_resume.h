#pragma once

#include "vexal/client/sm_counter.h"
#include "vexal/stanza/packet.h"

#include <optional>

namespace vexal {

// Asks the server to resume the stream `previd`, reporting what we handled.
class SMResume : public Packet {
public:
    std::optional<SMCounter> h;
    std::optional<QString> previd;

    static SMResume fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:resume"); }
    bool operator==(const SMResume &) const = default;
};

} // namespace vexal
