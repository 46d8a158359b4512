/*
 * Reads and writes one conversation entry of an inbox answer: its attributes and the forwarded
 * message, which is left to Forwarded. The root is not checked, so the current and legacy tags
 * share this reader.
 */
#include "vexal/plugins/inbox/inbox_result.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/plugins/inbox/legacy_inbox_namespace.h"
#include "vexal/stanza/decimal.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &InboxResult::legacyTag() {
    static const QString tag = makeTag(legacyInboxNamespace(), QStringLiteral("result"));
    return tag;
}

InboxResult InboxResult::fromXml(const XmlElement &element) {
    InboxResult result;
    // The lower-case spelling takes precedence and "queryID" is consulted only without it. Writing
    // uses "queryID", so the spelling can change on a round trip.
    result.queryID = element.attribute(u"queryid");
    if (!result.queryID)
        result.queryID = element.attribute(u"queryID");
    result.jid = element.attribute(u"jid");
    // Without the attribute the count stays none, which is kept apart from 0: only a present count
    // is written, and 0 is written as "0".
    if (const auto unread = element.attribute(u"unread"))
        result.unread = parseDecimal(*unread);
    result.id = element.attribute(u"id");
    for (const XmlElement *child : element.childElementRange()) {
        // The child is const, so this picks the copying overload and leaves the element intact.
        if (VexalUtils::hasTag(*child, Forwarded::tag()))
            result.forwarded = Forwarded::fromXml(*child);
        else if (child->localName() == u"mute")
            parseDecimal(child->innerText()); // a malformed mute still fails the reading
        // "box" and "archive" are not kept.
    }
    return result;
}

XmlElement InboxResult::toXml() const {
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("result"),
        {{QStringLiteral("queryID"), nonEmpty(queryID)},
         {QStringLiteral("jid"), nonEmpty(jid)},
         {QStringLiteral("unread"), unread ? std::optional(QString::number(*unread)) : std::nullopt},
         {QStringLiteral("id"), nonEmpty(id)}},
        Namespaces::get(QStringLiteral("INBOX")));
    if (forwarded)
        element.appendChild(forwarded->toXml());
    return element;
}

} // namespace vexal
