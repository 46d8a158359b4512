/*
 * Reads and writes the closing element of an inbox answer: an optional paging set plus three
 * counters. The root's name and namespace are not checked, which lets one reader serve both the
 * current and the legacy tag.
 */
#include "vexal/plugins/inbox/inbox_fin.h"

#include "vexal/plugins/inbox/legacy_inbox_namespace.h"
#include "vexal/stanza/decimal.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

const QString &InboxFin::legacyTag() {
    static const QString tag = makeTag(legacyInboxNamespace(), QStringLiteral("fin"));
    return tag;
}

InboxFin InboxFin::fromXml(const XmlElement &element) {
    InboxFin fin;
    // A counter without a child stays 0, so a missing counter and a zero one look the same
    // afterwards. If a child is repeated, the last one wins.
    for (const XmlElement *child : element.childElementRange()) {
        const QString &name = child->qualifiedName();
        // The set must match RSMSet's full tag, whereas the counters are compared by qualified
        // name alone.
        if (VexalUtils::hasTag(*child, RSMSet::tag()))
            fin.set = RSMSet::fromXml(*child);
        else if (name == u"active-conversations")
            fin.activeConversations = parseDecimal(child->innerText());
        else if (name == u"count")
            fin.count = parseDecimal(child->innerText());
        else if (name == u"unread-messages")
            fin.unreadMessages = parseDecimal(child->innerText());
    }
    return fin;
}

XmlElement InboxFin::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("fin"), {}, Namespaces::get(QStringLiteral("INBOX")));
    if (set)
        element.appendChild(set->toXml());
    // Zeros are written as well: a default object yields three children, each with the text "0".
    for (const auto &[name, value] : {std::pair{QStringLiteral("active-conversations"), activeConversations},
                                      std::pair{QStringLiteral("count"), count},
                                      std::pair{QStringLiteral("unread-messages"), unreadMessages}})
        element.appendChild(VexalUtils::xmlElement(name, {}, std::nullopt, QString::number(value)));
    return element;
}

} // namespace vexal
