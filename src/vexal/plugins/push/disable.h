#pragma once

#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// Turns push notifications off for one app server, or one node of it (XEP-0357).
class Disable : public IQStanza {
public:
    explicit Disable(JabberID jid, std::optional<QString> node = std::nullopt)
        : jid(std::move(jid)), node(std::move(node)) {}

    JabberID jid;
    std::optional<QString> node;

    // "{urn:xmpp:push:0}disable"
    static const QString &tag();

    // The jid is validated: JabberIDException when it is invalid,
    // VexalInternalException when it is missing.
    static Disable fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("disable"); }
};

} // namespace vexal
