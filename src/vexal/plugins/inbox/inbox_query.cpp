/*
 * Reads and writes an inbox request: two flags held as attributes and an optional paging set. The
 * root itself is not checked, so elements with the legacy tag are read the same way.
 */
#include "vexal/plugins/inbox/inbox_query.h"

#include "vexal/plugins/inbox/legacy_inbox_namespace.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &InboxQuery::legacyTag() {
    static const QString tag = makeTag(legacyInboxNamespace(), QStringLiteral("inbox"));
    return tag;
}

InboxQuery InboxQuery::fromXml(const XmlElement &element) {
    InboxQuery query;
    // An absent attribute equals neither literal, so each flag falls to its default: unreadOnly
    // false, messages true. Other spellings do too: unread-only="TRUE" reads as false,
    // messages="no" as true.
    const auto unreadOnly = element.attribute(u"unread-only");
    query.unreadOnly = unreadOnly == u"true" || unreadOnly == u"1";
    const auto messages = element.attribute(u"messages");
    query.messages = !(messages == u"false" || messages == u"0");
    for (const XmlElement *child : element.childElementRange()) {
        if (VexalUtils::hasTag(*child, RSMSet::tag()))
            query.set = RSMSet::fromXml(*child);
    }
    return query;
}

XmlElement InboxQuery::toXml() const {
    // Only flags that differ from their defaults are given a value.
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("inbox"),
        {{QStringLiteral("unread-only"), unreadOnly ? std::optional(QStringLiteral("true")) : std::nullopt},
         {QStringLiteral("messages"), messages ? std::nullopt : std::optional(QStringLiteral("false"))}},
        Namespaces::get(QStringLiteral("INBOX")));
    if (set)
        element.appendChild(set->toXml());
    return element;
}

} // namespace vexal
