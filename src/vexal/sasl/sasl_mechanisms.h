#pragma once

#include "vexal/stanza/packet.h"

#include <QStringList>

namespace vexal {

// The "mechanisms" stream feature: the SASL mechanisms a server offers.
class SASLMechanisms : public Packet {
public:
    SASLMechanisms() = default;
    explicit SASLMechanisms(QStringList mechanisms);

    // Offered names in the order received, each once.
    QStringList mechanisms;

    // The text of every "mechanism" child.
    static SASLMechanisms fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    // The feature is not a packet of its own on the stream; it is not routed.
    QString name() const override { return {}; }

    bool operator==(const SASLMechanisms &other) const { return mechanisms == other.mechanisms; }
};

} // namespace vexal
