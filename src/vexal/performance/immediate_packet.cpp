/*
 * Decides by the packet's name alone, case-sensitively; "sasl" and "sm" match as prefixes, the
 * others whole.
 */
#include "vexal/performance/immediate_packet.h"

namespace vexal {

bool isImmediatePacket(const Packet &packet) {
    const QString name = packet.name();
    return name == u"iq" || name.startsWith(u"sasl") || name.startsWith(u"sm") || name == u"proceed"
        || name == u"bind" || name == u"session" || name == u"register";
}

} // namespace vexal
