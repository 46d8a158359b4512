#pragma once

#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// User tune (XEP-0118).
class Tune : public MessageStanza {
public:
    std::optional<QString> artist;
    std::optional<QString> source;
    std::optional<QString> title;
    std::optional<QString> track;
    std::optional<QString> uri;
    std::optional<int> length; // seconds
    std::optional<int> rating;

    static const QString &xmlNamespace(); // "http://jabber.org/protocol/tune"

    // Children by local name. A "length" or "rating" that is not a decimal
    // integer throws InvalidNumberError, which ends the enclosing reading.
    static Tune fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("tune"); }
};

} // namespace vexal
