/*
 * Builds the "{namespace}name" strings by which payload classes are found. Each generated function
 * takes its namespace from the registry on first call and then returns a reference to the same
 * string.
 */
#include "vexal/stanza/tags.h"

#include "vexal/stanza/namespaces.h"

namespace vexal {

QString makeTag(const QString &xmlNamespace, const QString &localName) {
    return u'{' + xmlNamespace + u'}' + localName;
}

// The string is a function-local static, so the registry is not needed before the first call. A
// key that is not registered makes that call throw.
#define VEXAL_TAG(function, key, suffix, local)                                                                       \
    const QString &function() {                                                                                        \
        static const QString tag = makeTag(Namespaces::get(QStringLiteral(key)) + QStringLiteral(suffix),             \
                                           QStringLiteral(local));                                                     \
        return tag;                                                                                                    \
    }

// The key must exist in Namespaces. The suffix forms sub-namespaces such as "#owner" that have no
// key of their own.
VEXAL_TAG(bindTag, "BIND", "", "bind")
VEXAL_TAG(discoInformationTag, "DISCO_INFO", "", "query")
VEXAL_TAG(discoItemsTag, "DISCO_ITEMS", "", "query")
VEXAL_TAG(formsTag, "FORMS", "", "x")
VEXAL_TAG(pubsubTag, "PUBSUB", "", "pubsub")
VEXAL_TAG(pubsubOwnerTag, "PUBSUB", "#owner", "pubsub")
VEXAL_TAG(pubsubEventTag, "PUBSUB", "#event", "event")
VEXAL_TAG(inboxQueryTag, "INBOX", "", "inbox")
VEXAL_TAG(inboxFinTag, "INBOX", "", "fin")
VEXAL_TAG(inboxResultTag, "INBOX", "", "result")

#undef VEXAL_TAG

} // namespace vexal
