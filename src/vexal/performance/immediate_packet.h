#pragma once

#include "vexal/stanza/packet.h"

namespace vexal {

// Negotiation and IQ traffic: never held back, neither for batching nor
// until the session starts.
bool isImmediatePacket(const Packet &packet);

} // namespace vexal
