#pragma once

#include "vexal/client/sm_counter.h"
#include "vexal/stanza/packet.h"

#include <optional>

namespace vexal {

// The server resumed the stream; `h` is how many of our stanzas it handled.
class SMResumed : public Packet {
public:
    std::optional<QString> previd;
    std::optional<SMCounter> h;

    static SMResumed fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:resumed"); }
    bool operator==(const SMResumed &) const = default;
};

} // namespace vexal
