#pragma once

#include "vexal/stanza/attributes.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/message_extension.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// A presence stanza. Unrecognised children are kept only when they carry
// attributes (own statuses travel as attributes of such children).
class Presence : public Attributes {
public:
    std::optional<QString> show;
    std::optional<QString> status;
    std::optional<QString> nick;
    std::optional<int> priority;
    std::optional<ErrorStanza> error;
    std::vector<StanzaPtr> payloads; // read, not written
    std::vector<MessageExtension> extensions;

    // Throws VexalInternalException::invalidNode for another element and
    // InvalidNumberError for a priority that is not a number.
    static Presence fromXml(const XmlElement &element);
    // Parses a whole document; any failure is VexalInternalException::invalidXml().
    static Presence fromString(const QString &text);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("presence"); }

    // The subscription types: subscribe, subscribed, unsubscribe, unsubscribed.
    static const QSet<QString> &presenceTypes();
};

} // namespace vexal
