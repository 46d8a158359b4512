#pragma once

#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/stanza/iq_stanza.h"

#include <optional>

namespace vexal {

// The end of an archive query's answer: whether the archive is exhausted, and the page.
class MAMFin : public IQStanza {
public:
    std::optional<RSMSet> set;
    bool complete = false;
    std::optional<bool> stable;

    // "{urn:xmpp:mam:2}fin"
    static const QString &tag();

    // Only the exact text "true" counts as true.
    static MAMFin fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("fin"); }
};

} // namespace vexal
