#pragma once

#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// A result set page request or answer (XEP-0059).
class RSMSet : public IQStanza {
public:
    int max = 0;
    std::optional<QString> after;
    std::optional<QString> before; // an empty before asks for the last page
    std::optional<int> firstIndex; // the "index" attribute of "first"
    std::optional<QString> first;
    std::optional<QString> last;
    std::optional<int> index;

    // "{http://jabber.org/protocol/rsm}set"
    static const QString &tag();

    // Children by local name. "count" is checked but not kept. Throws
    // InvalidNumberError for a number that is not decimal.
    static RSMSet fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("set"); }
};

} // namespace vexal
