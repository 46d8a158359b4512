#pragma once

#include "vexal/stanza/stanza.h"

namespace vexal {

// Resource binding: the resource we ask for, and the full JID the server gives.
class Bind : public Stanza {
public:
    QString resource;
    QString jid;

    static const QString &xmlNamespace();

    static Bind fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("bind"); }
    bool operator==(const Bind &) const = default;
};

} // namespace vexal
