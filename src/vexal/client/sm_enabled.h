#pragma once

#include "vexal/stanza/packet.h"

#include <optional>

namespace vexal {

// The server enabled stream management; `id` lets the stream be resumed.
class SMEnabled : public Packet {
public:
    std::optional<QString> id;
    std::optional<QString> location;
    std::optional<QString> resume;
    int max = 0;

    static SMEnabled fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sm:enabled"); }
    bool operator==(const SMEnabled &) const = default;
};

} // namespace vexal
