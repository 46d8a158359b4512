#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

namespace vexal {

// The client's "auth" element: the chosen mechanism and its initial response,
// already Base64-encoded.
class SASLAuth : public Packet {
public:
    SASLAuth() = default;
    SASLAuth(QString mechanism, QString initialResponse)
        : mechanism(std::move(mechanism)), initialResponse(std::move(initialResponse)) {}

    QString mechanism;       // left out of the element when empty
    QString initialResponse; // Base64 text

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("sasl:auth"); }
};

} // namespace vexal
