#pragma once

#include "vexal/client/bind.h"
#include "vexal/client/start_tls.h"
#include "vexal/sasl/sasl_mechanisms.h"
#include "vexal/stanza/packet.h"

#include <QStringList>

#include <optional>

namespace vexal {

// What the server offers at this point of the negotiation.
class StreamFeatures : public Packet {
public:
    std::optional<StartTLS> startTls;
    std::optional<SASLMechanisms> mechanisms;
    std::optional<Bind> bind;
    bool streamManagement = false;
    // Names of the features this client knows that the server announced, in
    // document order ("starttls", "mechanisms", "bind", "sm").
    QStringList announced;

    bool announces(const QString &feature) const { return announced.contains(feature); }

    static StreamFeatures fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("stream:features"); }
};

} // namespace vexal
