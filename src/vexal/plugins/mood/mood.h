#pragma once

#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// User mood (XEP-0107): the mood is the name of an empty child element.
class Mood : public MessageStanza {
public:
    std::optional<QString> value; // such as "happy"
    std::optional<QString> text;

    static const QString &xmlNamespace(); // "http://jabber.org/protocol/mood"

    // Children by local name: "text" is the text, any other names the mood.
    static Mood fromXml(const XmlElement &element);

    // Throws std::invalid_argument when `value` is not an XML name, since it
    // becomes an element name.
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("mood"); }
};

} // namespace vexal
