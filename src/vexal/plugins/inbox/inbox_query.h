#pragma once

#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/stanza/iq_stanza.h"

#include <optional>

namespace vexal {

// A request for the conversation inbox (XEP-0430).
class InboxQuery : public IQStanza {
public:
    std::optional<RSMSet> set;
    bool unreadOnly = false;
    bool messages = true; // whether each conversation's last message is included

    // "{erlang-solutions.com:xmpp:inbox:0}inbox", read like inboxQueryTag().
    static const QString &legacyTag();

    // "unread-only" is true for "true" or "1"; "messages" is false only for
    // "false" or "0".
    static InboxQuery fromXml(const XmlElement &element);

    // Always in "urn:xmpp:inbox:1".
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("inbox"); }
};

} // namespace vexal
