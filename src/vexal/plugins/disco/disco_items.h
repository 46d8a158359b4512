#pragma once

#include "vexal/plugins/disco/disco_item.h"
#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// A disco#items query or answer: the entities or nodes an entity lists.
class DiscoItems : public IQStanza {
public:
    std::optional<QString> node;
    std::vector<DiscoItem> items;

    // Throws VexalInternalException::invalidNode for an element not named "query".
    // Children other than items are skipped.
    static DiscoItems fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("disco#items"); }
};

} // namespace vexal
