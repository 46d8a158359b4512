#pragma once

#include "vexal/stanza/node.h"
#include "vexal/stanza/packet.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// The server's "failure": its condition and optional human-readable text.
class SASLFailure : public Packet {
public:
    std::optional<QString> reason; // text of the "text" child
    std::vector<Node> nodes;       // every child element, kept generically

    static SASLFailure fromXml(const XmlElement &element);

    // The local name of the first child that is not "text" ("not-authorized", ...).
    std::optional<QString> condition() const;

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sasl:failure"); }
};

} // namespace vexal
