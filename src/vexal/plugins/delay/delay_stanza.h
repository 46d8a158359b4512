#pragma once

#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// A delayed-delivery stamp (XEP-0203).
class DelayStanza : public MessageStanza {
public:
    std::optional<JabberID> from;
    std::optional<QString> stamp; // the date-time text as received, not normalised
    QString text;

    // "{urn:xmpp:delay}delay"
    static const QString &tag();

    // "from" is split without validation (JabberIDException when it cannot
    // be split); the stamp is kept as text.
    static DelayStanza fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("delay"); }
};

} // namespace vexal
