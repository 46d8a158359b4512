#pragma once

#include "vexal/plugins/disco/feature.h"
#include "vexal/plugins/disco/identity.h"
#include "vexal/stanza/iq_stanza.h"

#include <QString>

#include <optional>
#include <vector>

namespace vexal {

// A disco#info query or answer: who an entity is and what it supports.
class DiscoInformation : public IQStanza {
public:
    std::optional<QString> node;
    std::vector<Identity> identities;
    std::vector<Feature> features;

    // Throws VexalInternalException::invalidNode for an element not named "query".
    // Children other than identities and features are skipped.
    static DiscoInformation fromXml(const XmlElement &element);
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("disco#info"); }
};

} // namespace vexal
