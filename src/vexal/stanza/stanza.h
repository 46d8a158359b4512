#pragma once

#include "vexal/stanza/packet.h"

#include <QString>

#include <memory>

namespace vexal {

class Stanza;
using StanzaPtr = std::shared_ptr<Stanza>;

// Anything that can stand as a stanza, or as a payload inside one.
class Stanza : public Packet {
public:
    // Value equality: same class and the same XML. Classes with identity
    // semantics override it.
    virtual bool equals(const Stanza &other) const;

    // Turns a child element into its payload class, by the tag
    // "{" + the child's own xmlns attribute + "}" + its local name, as
    // VexalUtils::generateNamespacedElement forms it (a namespace declared
    // only on an ancestor is not seen). Throws
    // VexalInternalException::stanzaNotFound for a tag no class handles;
    // failures inside a payload's own reading propagate unchanged.
    static StanzaPtr payloadFromXml(const QString &tag, const XmlElement &element);
    // As payloadFromXml, but answers null for a tag no class handles: unknown
    // children are common on the inbound path and need no exception.
    static StanzaPtr tryPayloadFromXml(const QString &tag, const XmlElement &element);
    // As tryPayloadFromXml with the child's own tag, without forming it.
    static StanzaPtr tryPayloadFromChild(const XmlElement &child);
    // The same for a child of a tree the caller owns: payloads that keep
    // whole messages (archive results, forwarded messages) take their parts
    // over instead of copying them. The child is changed only when a payload
    // comes back.
    static StanzaPtr tryPayloadFromChild(XmlElement &&child);
};

} // namespace vexal
