#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

namespace vexal {

// The client's answer to a challenge. `text` is the plain response; it is
// Base64-encoded (UTF-8) on writing, and an empty one is written as "=".
class SASLResponse : public Packet {
public:
    SASLResponse() = default;
    explicit SASLResponse(QString text) : text(std::move(text)) {}

    QString text;

    // Reads the element's text as it is.
    static SASLResponse fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sasl:response"); }

    bool operator==(const SASLResponse &other) const { return text == other.text; }
};

} // namespace vexal
