/*
 * Tests the packet's type before its id, so other packets sharing the id are refused.
 */
#include "vexal/handler/iq_id_matcher.h"

#include "vexal/stanza/iq.h"

namespace vexal {

bool IQIDMatcher::matches(const Packet &packet) const {
    const auto *iq = dynamic_cast<const IQ *>(&packet);
    return iq && iq->id == id_;
}

} // namespace vexal
