#pragma once

#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// A software version query or answer (XEP-0092).
class Version : public IQStanza {
public:
    // The "name" child: the software's name (Packet::name() is the packet kind).
    std::optional<QString> softwareName;
    std::optional<QString> version;
    std::optional<QString> os;

    // "{jabber:iq:version}query"
    static const QString &tag();

    static Version fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("query"); }
};

} // namespace vexal
