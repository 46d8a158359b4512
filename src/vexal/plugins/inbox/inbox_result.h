#pragma once

#include "vexal/plugins/forward/forwarded.h"
#include "vexal/stanza/message_stanza.h"

#include <QString>

#include <optional>

namespace vexal {

// One conversation of the inbox, with its last message, delivered in a message.
class InboxResult : public MessageStanza {
public:
    std::optional<QString> jid;
    std::optional<QString> queryID;
    std::optional<QString> id;
    std::optional<int> unread;
    std::optional<Forwarded> forwarded;

    // "{erlang-solutions.com:xmpp:inbox:0}result", read like inboxResultTag().
    static const QString &legacyTag();

    // The query id is read from "queryid" or "queryID". "box", "archive" and
    // "mute" are checked but not kept. Throws InvalidNumberError for an
    // "unread" or "mute" that is not a decimal number.
    static InboxResult fromXml(const XmlElement &element);

    // Always in "urn:xmpp:inbox:1"; the query id is written as "queryID".
    XmlElement toXml() const override;
    QString name() const override { return QStringLiteral("result"); }
};

} // namespace vexal
