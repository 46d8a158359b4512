/*
 * Finds the class that reads an XML element and has it build the payload. A route list pairs tags
 * with reader functions; on first use it is turned into a table by namespace and local name, which
 * later lookups only read. The tag entry points split the tag they are given, while the child
 * entry points use the element's own xmlns attribute and name. Both end in the same find and then
 * call the reader, which copies from the element or, for an owned child, may move out of it. An
 * unknown tag gives null, except in payloadFromXml, which throws.
 */
#include "vexal/stanza/stanza.h"

#include "vexal/client/bind.h"
#include "vexal/plugins/commands/command.h"
#include "vexal/plugins/delay/delay_stanza.h"
#include "vexal/plugins/disco/disco_information.h"
#include "vexal/plugins/disco/disco_items.h"
#include "vexal/plugins/forms/form.h"
#include "vexal/plugins/forward/forwarded.h"
#include "vexal/plugins/inbox/inbox_fin.h"
#include "vexal/plugins/inbox/inbox_query.h"
#include "vexal/plugins/inbox/inbox_result.h"
#include "vexal/plugins/mam/mam_fin.h"
#include "vexal/plugins/mam/mam_metadata.h"
#include "vexal/plugins/mam/mam_query.h"
#include "vexal/plugins/mam/mam_result.h"
#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/plugins/mood/mood.h"
#include "vexal/plugins/pubsub/pubsub_event.h"
#include "vexal/plugins/pubsub/pubsub_stanza.h"
#include "vexal/plugins/push/disable.h"
#include "vexal/plugins/search/search_query.h"
#include "vexal/plugins/sid/origin_id.h"
#include "vexal/plugins/sid/stanza_id.h"
#include "vexal/plugins/tune/tune.h"
#include "vexal/plugins/vcard/vcard4.h"
#include "vexal/plugins/version/version.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"
#include "vexal/xml/name_is.h"

#include <algorithm>
#include <vector>

namespace vexal {
namespace {

// `owned`: the same element when the payload may take its parts over, else null.
using PayloadReader = StanzaPtr (*)(const XmlElement &element, XmlElement *owned);

// Holds only if T has a fromXml overload that takes exactly XmlElement && and returns T. Trying a
// call with an rvalue would not do, since a const reference parameter accepts one too.
template <typename T>
concept TakesElementOver = requires { static_cast<T (*)(XmlElement &&)>(&T::fromXml); };

// Wraps T::fromXml in the common reader signature, so that readers of different classes fit in one
// table. An exception from T::fromXml passes through to the caller.
template <typename T> StanzaPtr readAs(const XmlElement &element, XmlElement *owned) {
    // The move needs both a class that supports it and a caller that gave up the element; in the
    // other cases the const overload below reads it and leaves it whole.
    if constexpr (TakesElementOver<T>) {
        if (owned)
            return std::make_shared<T>(T::fromXml(std::move(*owned)));
    }
    return std::make_shared<T>(T::fromXml(element));
}

struct PayloadRoute {
    QString tag;
    PayloadReader read;
};

// The payload classes by the tags they read, in the order they are tried.
// The resource binding payload joins them with the stream negotiation.
std::vector<PayloadRoute> payloadRoutes() {
    // One class may stand under several tags, as PubSubStanza does for the plain and the owner
    // namespace, and its fromXml then gets either element. Both disco classes read a "query"
    // element, so there only the namespace tells them apart.
    return {
        {discoInformationTag(), &readAs<DiscoInformation>},
        {discoItemsTag(), &readAs<DiscoItems>},
        {Version::tag(), &readAs<Version>},
        {SearchQuery::tag(), &readAs<SearchQuery>},
        {formsTag(), &readAs<Form>},
        {makeTag(Tune::xmlNamespace(), QStringLiteral("tune")), &readAs<Tune>},
        {makeTag(Mood::xmlNamespace(), QStringLiteral("mood")), &readAs<Mood>},
        {pubsubTag(), &readAs<PubSubStanza>},
        {pubsubOwnerTag(), &readAs<PubSubStanza>},
        {pubsubEventTag(), &readAs<PubSubEvent>},
        {StanzaID::tag(), &readAs<StanzaID>},
        {OriginID::tag(), &readAs<OriginID>},
        {makeTag(VCard4::xmlNamespace(), QStringLiteral("vcard")), &readAs<VCard4>},
        {Command::tag(), &readAs<Command>},
        {Disable::tag(), &readAs<Disable>},
        {DelayStanza::tag(), &readAs<DelayStanza>},
        {RSMSet::tag(), &readAs<RSMSet>},
        {MAMQuery::tag(), &readAs<MAMQuery>},
        {MAMFin::tag(), &readAs<MAMFin>},
        {MAMMetadata::tag(), &readAs<MAMMetadata>},
        {MAMResult::tag(), &readAs<MAMResult>},
        {Forwarded::tag(), &readAs<Forwarded>},
        {inboxQueryTag(), &readAs<InboxQuery>},
        {InboxQuery::legacyTag(), &readAs<InboxQuery>},
        {inboxFinTag(), &readAs<InboxFin>},
        {InboxFin::legacyTag(), &readAs<InboxFin>},
        {inboxResultTag(), &readAs<InboxResult>},
        {InboxResult::legacyTag(), &readAs<InboxResult>},
        {makeTag(Bind::xmlNamespace(), QStringLiteral("bind")), &readAs<Bind>},
    };
}

// Tags are compared for equality, so the first route of a tag decides. The
// readers are kept by namespace and then by local name, so that a child is
// looked up by its own xmlns value and name without forming its tag. A few
// dozen entries: a flat list beats hashing the namespace.
struct PayloadReaders {
    struct ByLocalName {
        QString localName;
        PayloadReader read;
    };
    struct ByNamespace {
        QString xmlNamespace;
        std::vector<ByLocalName> readers;
    };
    std::vector<ByNamespace> byNamespace;

    // Returns null when the namespace or the local name is unknown.
    PayloadReader find(QStringView xmlNamespace, QStringView localName) const {
        for (const auto &entry : byNamespace) {
            if (!sameName(entry.xmlNamespace, xmlNamespace))
                continue;
            for (const auto &reader : entry.readers) {
                if (sameName(reader.localName, localName))
                    return reader.read;
            }
            // No need to look further: add keeps a single entry for each namespace.
            return nullptr;
        }
        return nullptr;
    }

    // Does not check for a reader already stored under the same name; the caller does that with
    // find.
    void add(const QString &xmlNamespace, const QString &localName, PayloadReader read) {
        for (auto &entry : byNamespace) {
            if (entry.xmlNamespace == xmlNamespace) {
                entry.readers.push_back({localName, read});
                return;
            }
        }
        byNamespace.push_back({xmlNamespace, {{localName, read}}});
    }
};

// Built once, on the first lookup, and shared from then on. The reference stays valid because the
// table is static and const.
const PayloadReaders &payloadReaders() {
    static const PayloadReaders readers = [] {
        PayloadReaders byTag;
        for (const auto &route : payloadRoutes()) {
            // "{" + namespace + "}" + local name; a local name holds no "}".
            const qsizetype close = route.tag.lastIndexOf(u'}');
            // For "{jabber:x:data}x" the closing brace is at 14, so the 13 characters from 1 on
            // are the namespace and the text from 15 on is the local name "x".
            const QString xmlNamespace = route.tag.sliced(1, close - 1);
            const QString localName = route.tag.sliced(close + 1);
            // Keeps the first route of a tag; a later one with the same tag is dropped here.
            if (!byTag.find(xmlNamespace, localName))
                byTag.add(xmlNamespace, localName, route.read);
        }
        return byTag;
    }();
    return readers;
}

} // namespace

// The tag alone picks the reader; it is not compared with the element, so the caller must pass the
// tag that belongs to it.
StanzaPtr Stanza::tryPayloadFromXml(const QString &tag, const XmlElement &element) {
    if (!tag.startsWith(u'{'))
        return nullptr;
    const qsizetype close = tag.lastIndexOf(u'}');
    if (close < 0)
        return nullptr;
    // The leading brace was checked above, so `close` is at least 1 and the length passed to
    // sliced cannot be negative.
    const PayloadReader read = payloadReaders().find(tag.sliced(1, close - 1), QStringView(tag).sliced(close + 1));
    return read ? read(element, nullptr) : nullptr;
}

namespace {

PayloadReader readerOfChild(const XmlElement &child) {
    // Without its own xmlns attribute a child matches no tag.
    for (const auto &attribute : child.attributes()) {
        // The first xmlns attribute decides, even when its value leads to no reader.
        if (nameIs(attribute.name, u"xmlns"))
            return payloadReaders().find(attribute.value, child.localName());
    }
    return nullptr;
}

} // namespace

// Passes null for `owned`, so the reader has to copy and the caller's tree stays as it was.
StanzaPtr Stanza::tryPayloadFromChild(const XmlElement &child) {
    const PayloadReader read = readerOfChild(child);
    return read ? read(child, nullptr) : nullptr;
}

// The lookup must come first, as it needs the attributes and name that the reader may move away.
// The reader gets the same element twice and uses one of the two.
StanzaPtr Stanza::tryPayloadFromChild(XmlElement &&child) {
    const PayloadReader read = readerOfChild(child);
    return read ? read(child, &child) : nullptr;
}

// Null from the lookup means only that no route matched, so a payload that fails while being read
// does not end up as "not found".
StanzaPtr Stanza::payloadFromXml(const QString &tag, const XmlElement &element) {
    if (auto payload = tryPayloadFromXml(tag, element))
        return payload;
    // The exception is given the element's own name and tag, not the `tag` argument.
    throw VexalInternalException::stanzaNotFound(element.localName().toString(),
                                                 VexalUtils::generateNamespacedElement(element));
}

} // namespace vexal
