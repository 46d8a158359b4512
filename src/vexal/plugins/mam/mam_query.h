#pragma once

#include "vexal/plugins/forms/form.h"
#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/stanza/iq_stanza.h"

#include <optional>

namespace vexal {

// An archive query (XEP-0313), sent in an iq of type "set".
class MAMQuery : public IQStanza {
public:
    std::optional<RSMSet> set;
    std::optional<Form> form;
    bool flipPage = false; // asks for the page in reverse order

    // "{urn:xmpp:mam:2}query"
    static const QString &tag();

    // The set and the form must carry their own xmlns; "flip-page" is not read.
    static MAMQuery fromXml(const XmlElement &element);

    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("query"); }
};

} // namespace vexal
