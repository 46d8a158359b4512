#pragma once

#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// An ad-hoc command request or answer (XEP-0050).
class Command : public IQStanza {
public:
    std::optional<QString> node;
    std::optional<QString> sessionid;
    std::optional<QString> status; // "executing", "completed", "canceled"
    std::vector<QString> actions;  // what the responder offers next; read only, never written
    std::vector<StanzaPtr> payloads;

    static const QString &xmlNamespace();
    // "{http://jabber.org/protocol/commands}command", how the payload dispatch finds it.
    static const QString &tag();

    // Every child but "actions" must be a recognised payload: anything else
    // (a "note", say) fails the whole reading with the dispatch's exception.
    static Command fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("command"); }
};

} // namespace vexal
