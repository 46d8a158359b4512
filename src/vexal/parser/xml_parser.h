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
    // The same for an element nothing needs afterwards: the packet may take
    // parts of the tree over instead of copying them (a message keeps its
    // unrecognised children this way). `element` stays valid, with its name
    // and attributes; what is left of its children is unspecified.
    static PacketPtr nextPacket(XmlElement &&element, const std::optional<QString> &xmlns);

private:
    // `owned`: the same element when the caller gave it up, else null.
    static PacketPtr decode(const XmlElement &element, XmlElement *owned, const std::optional<QString> &xmlns);
};

} // namespace vexal
