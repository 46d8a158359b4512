#pragma once

#include "vexal/plugins/forward/forwarded.h"
#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// One archived message, delivered in a message while an archive query is answered.
class MAMResult : public MessageStanza {
public:
    std::optional<QString> queryid;
    std::optional<QString> id; // the message's id in the archive
    std::optional<Forwarded> forwarded;

    // "{urn:xmpp:mam:2}result"
    static const QString &tag();

    // The forwarded child must carry its own xmlns="urn:xmpp:forward:0".
    static MAMResult fromXml(const XmlElement &element);
    // The same, taking the forwarded message's parts out of `element`
    // instead of copying them. Nothing is taken when reading fails.
    static MAMResult fromXml(XmlElement &&element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("result"); }
};

} // namespace vexal
