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

#include <vector>

namespace vexal {
namespace {

using TagPredicate = bool (*)(const QString &tag);
using PayloadReader = StanzaPtr (*)(const XmlElement &element);

struct PayloadRoute {
    TagPredicate matches;
    PayloadReader read;
};

template <typename T> StanzaPtr readAs(const XmlElement &element) { return std::make_shared<T>(T::fromXml(element)); }

// The payload classes in the order they are tried; the first match decides.
// The resource binding payload joins them with the stream negotiation.
const std::vector<PayloadRoute> &payloadRoutes() {
    static const std::vector<PayloadRoute> routes{
        {[](const QString &tag) { return tag == discoInformationTag(); }, &readAs<DiscoInformation>},
        {[](const QString &tag) { return tag == discoItemsTag(); }, &readAs<DiscoItems>},
        {[](const QString &tag) { return tag == Version::tag(); }, &readAs<Version>},
        {[](const QString &tag) { return tag == formsTag(); }, &readAs<Form>},
        {[](const QString &tag) { return tag == makeTag(Tune::xmlNamespace(), QStringLiteral("tune")); }, &readAs<Tune>},
        {[](const QString &tag) { return tag == makeTag(Mood::xmlNamespace(), QStringLiteral("mood")); }, &readAs<Mood>},
        {[](const QString &tag) { return tag == pubsubTag() || tag == pubsubOwnerTag(); }, &readAs<PubSubStanza>},
        {[](const QString &tag) { return tag == pubsubEventTag(); }, &readAs<PubSubEvent>},
        {[](const QString &tag) { return tag == StanzaID::tag(); }, &readAs<StanzaID>},
        {[](const QString &tag) { return tag == OriginID::tag(); }, &readAs<OriginID>},
        {[](const QString &tag) { return tag == makeTag(VCard4::xmlNamespace(), QStringLiteral("vcard")); },
         &readAs<VCard4>},
        {[](const QString &tag) { return tag == Command::tag(); }, &readAs<Command>},
        {[](const QString &tag) { return tag == Disable::tag(); }, &readAs<Disable>},
        {[](const QString &tag) { return tag == DelayStanza::tag(); }, &readAs<DelayStanza>},
        {[](const QString &tag) { return tag == RSMSet::tag(); }, &readAs<RSMSet>},
        {[](const QString &tag) { return tag == MAMQuery::tag(); }, &readAs<MAMQuery>},
        {[](const QString &tag) { return tag == MAMFin::tag(); }, &readAs<MAMFin>},
        {[](const QString &tag) { return tag == MAMMetadata::tag(); }, &readAs<MAMMetadata>},
        {[](const QString &tag) { return tag == MAMResult::tag(); }, &readAs<MAMResult>},
        {[](const QString &tag) { return tag == Forwarded::tag(); }, &readAs<Forwarded>},
        {[](const QString &tag) { return tag == inboxQueryTag() || tag == InboxQuery::legacyTag(); }, &readAs<InboxQuery>},
        {[](const QString &tag) { return tag == inboxFinTag() || tag == InboxFin::legacyTag(); }, &readAs<InboxFin>},
        {[](const QString &tag) { return tag == inboxResultTag() || tag == InboxResult::legacyTag(); },
         &readAs<InboxResult>},
    };
    return routes;
}

} // namespace

StanzaPtr Stanza::payloadFromXml(const QString &tag, const XmlElement &element) {
    for (const auto &route : payloadRoutes()) {
        if (route.matches(tag))
            return route.read(element);
    }
    throw VexalInternalException::stanzaNotFound(element.localName().toString(),
                                                 VexalUtils::generateNamespacedElement(element));
}

} // namespace vexal
