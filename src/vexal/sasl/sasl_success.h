#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

namespace vexal {

// The server's "success", with its additional data still Base64-encoded.
class SASLSuccess : public Packet {
public:
    SASLSuccess() = default;
    explicit SASLSuccess(QString text) : text(std::move(text)) {}

    QString text;

    static SASLSuccess fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sasl:success"); }

    bool operator==(const SASLSuccess &other) const { return text == other.text; }
};

} // namespace vexal
