#pragma once

#include "vexal/stanza/message_stanza.h"

#include <QString>

namespace vexal {

// The id the sender gave its own message (XEP-0359).
class OriginID : public MessageStanza {
public:
    explicit OriginID(QString id) : id(std::move(id)) {}

    QString id;

    // "{urn:xmpp:sid:0}origin-id"
    static const QString &tag();

    // Throws MissingAttributeError (not a library exception) without an "id".
    static OriginID fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("origin-id"); }
};

} // namespace vexal
