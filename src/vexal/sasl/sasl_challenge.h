#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

namespace vexal {

// A server challenge. `text` is the decoded challenge, one character per byte.
class SASLChallenge : public Packet {
public:
    SASLChallenge() = default;
    explicit SASLChallenge(QString text) : text(std::move(text)) {}

    QString text;

    // Throws SASLException (INVALID_BASE64) when the element's text is not Base64.
    static SASLChallenge fromXml(const XmlElement &element);

    // Written Base64-encoded, as it is read.
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sasl:challenge"); }

    bool operator==(const SASLChallenge &other) const { return text == other.text; }
};

} // namespace vexal
