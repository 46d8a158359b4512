#pragma once

#include "vexal/stanza/packet.h"

namespace vexal {

// Reads a top-level element of the stream-management namespace into its
// packet. Throws VexalInternalException (UNEXPECTED_PACKET) for an element
// a client never receives.
class StreamManagement {
public:
    static PacketPtr parse(const XmlElement &element);
};

} // namespace vexal
