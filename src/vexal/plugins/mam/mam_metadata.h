#pragma once

#include "vexal/stanza/iq_stanza.h"
#include "vexal/stanza/node.h"

#include <optional>

namespace vexal {

// The bounds of the archive: its first and last message (id and time stamp).
class MAMMetadata : public IQStanza {
public:
    std::optional<Node> start;
    std::optional<Node> end;

    // "{urn:xmpp:mam:2}metadata"
    static const QString &tag();

    // "start" and "end" are kept generically (the last of each wins).
    static MAMMetadata fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("metadata"); }
};

} // namespace vexal
