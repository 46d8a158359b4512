#pragma once

#include "vexal/stanza/packet.h"
#include "vexal/xml/xml_element.h"

namespace vexal {

// Reads a top-level element of the SASL namespace into its packet:
// "challenge", "success" or "failure". Any other name raises
// VexalInternalException::unexpectedPacket; a challenge that is not Base64
// raises SASLException (INVALID_BASE64).
class SASLPacketReader {
public:
    static PacketPtr parse(const XmlElement &element);
};

} // namespace vexal
