#pragma once

#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// A stable id the server assigned to a message (XEP-0359).
class StanzaID : public MessageStanza {
public:
    explicit StanzaID(QString id, std::optional<JabberID> by = std::nullopt)
        : id(std::move(id)), by(std::move(by)) {}

    QString id;
    std::optional<JabberID> by;

    // "{urn:xmpp:sid:0}stanza-id"
    static const QString &tag();

    // Throws MissingAttributeError (not a library exception) without an "id"; "by" is split without validation.
    static StanzaID fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("stanza-id"); }
};

} // namespace vexal
