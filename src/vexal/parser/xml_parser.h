#pragma once

#include "vexal/stanza/packet.h"
#include "vexal/xml/xml_element.h"

#include <QString>

#include <optional>

namespace vexal {

// Turns one top-level element of the stream into a typed packet, by its
// namespace and local name.
class XmlParser {
public:
    // The namespace is the one the element's prefix (or the default namespace)
    // is bound to through its own and its ancestors' declarations, else
    // `xmlns`, else "jabber:client". Throws VexalInternalException:
    // UNEXPECTED_PACKET for an unknown element of a namespace the stream
    // speaks, UNKNOWN_NAMESPACE for any other namespace.
    static PacketPtr nextPacket(const XmlElement &element, const std::optional<QString> &xmlns);
};

} // namespace vexal
