/*
 * Carries the counter of an `a` element, which VexalBase passes on to the current session.
 */
#pragma once

#include "vexal/client/sm_counter.h"
#include "vexal/stanza/packet.h"

#include <optional>

namespace vexal {

// Reports how many stanzas were handled.
class SMAnswer : public Packet {
public:
    // Empty when the attribute was absent, which differs from a count of 0.
    std::optional<SMCounter> h;

    static SMAnswer fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:answer"); }
    bool operator==(const SMAnswer &) const = default;
};

} // namespace vexal
