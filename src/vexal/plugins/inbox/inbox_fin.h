#pragma once

#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/stanza/iq_stanza.h"

#include <optional>

namespace vexal {

// The end of an inbox answer, with the inbox's counters.
class InboxFin : public IQStanza {
public:
    std::optional<RSMSet> set;
    int activeConversations = 0;
    int count = 0;
    int unreadMessages = 0;

    // "{erlang-solutions.com:xmpp:inbox:0}fin", read like inboxFinTag().
    static const QString &legacyTag();

    // Throws InvalidNumberError for a counter that is not a decimal number.
    static InboxFin fromXml(const XmlElement &element);

    // Always in "urn:xmpp:inbox:1", with all three counters.
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("fin"); }
};

} // namespace vexal
