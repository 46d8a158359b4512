/*
 * Picks the packet type by the element's local name and leaves the reading to that type's fromXml.
 * The namespace is not checked here, so callers must pass only SASL elements.
 */
#include "vexal/sasl/sasl_packet_reader.h"

#include "vexal/sasl/sasl_challenge.h"
#include "vexal/sasl/sasl_failure.h"
#include "vexal/sasl/sasl_namespace.h"
#include "vexal/sasl/sasl_success.h"
#include "vexal/vexal_internal_exception.h"

namespace vexal {

PacketPtr SASLPacketReader::parse(const XmlElement &element) {
    const QStringView local = element.localName();
    if (local == u"challenge")
        return std::make_shared<SASLChallenge>(SASLChallenge::fromXml(element));
    if (local == u"success")
        return std::make_shared<SASLSuccess>(SASLSuccess::fromXml(element));
    if (local == u"failure")
        return std::make_shared<SASLFailure>(SASLFailure::fromXml(element));
    // "auth" and "response" end here too, as the client sends those itself.
    throw VexalInternalException::unexpectedPacket(saslNamespace(), local.toString());
}

} // namespace vexal
