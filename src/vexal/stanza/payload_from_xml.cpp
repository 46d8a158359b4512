#include "vexal/stanza/stanza.h"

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
#include "vexal/plugins/sid/origin_id.h"
#include "vexal/plugins/sid/stanza_id.h"
#include "vexal/plugins/tune/tune.h"
#include "vexal/plugins/vcard/vcard4.h"
#include "vexal/plugins/version/version.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

#include <QHash>

#include <vector>

namespace vexal {
namespace {

using PayloadReader = StanzaPtr (*)(const XmlElement &element);

template <typename T> StanzaPtr readAs(const XmlElement &element) { return std::make_shared<T>(T::fromXml(element)); }

struct PayloadRoute {
    QString tag;
    PayloadReader read;
};

// The payload classes by the tags they read, in the order they are tried.
// The resource binding payload joins them with the stream negotiation.
std::vector<PayloadRoute> payloadRoutes() {
    return {
        {discoInformationTag(), &readAs<DiscoInformation>},
        {discoItemsTag(), &readAs<DiscoItems>},
        {Version::tag(), &readAs<Version>},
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
    };
}

// Tags are compared for equality, so the first route of a tag decides and a
// lookup finds it directly.
const QHash<QString, PayloadReader> &readersByTag() {
    static const QHash<QString, PayloadReader> readers = [] {
        QHash<QString, PayloadReader> byTag;
        for (const auto &route : payloadRoutes()) {
            if (!byTag.contains(route.tag))
                byTag.insert(route.tag, route.read);
        }
        return byTag;
    }();
    return readers;
}

} // namespace

StanzaPtr Stanza::tryPayloadFromXml(const QString &tag, const XmlElement &element) {
    const auto reader = readersByTag().constFind(tag);
    return reader == readersByTag().constEnd() ? nullptr : (*reader)(element);
}

StanzaPtr Stanza::payloadFromXml(const QString &tag, const XmlElement &element) {
    if (auto payload = tryPayloadFromXml(tag, element))
        return payload;
    throw VexalInternalException::stanzaNotFound(element.localName().toString(),
                                                 VexalUtils::generateNamespacedElement(element));
}

} // namespace vexal
