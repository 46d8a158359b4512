/*
 * Maps the server's `enabled` reply to a packet and back. The three text attributes travel
 * unchanged and keep the difference between absent and empty, while `max` becomes an int.
 */
#include "vexal/client/sm_enabled.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/decimal.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SMEnabled SMEnabled::fromXml(const XmlElement &element) {
    SMEnabled enabled;
    enabled.id = element.attribute(u"id");
    enabled.location = element.attribute(u"location");
    enabled.resume = element.attribute(u"resume");
    // Without the attribute `max` keeps its default 0, which toXml() takes as absent; 300 would be
    // written back as "300".
    if (const auto max = element.attribute(u"max"))
        enabled.max = parseDecimal(*max);
    return enabled;
}

XmlElement SMEnabled::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("enabled"),
                                  {{QStringLiteral("id"), id},
                                   {QStringLiteral("location"), location},
                                   {QStringLiteral("resume"), resume},
                                   {QStringLiteral("max"), max != 0 ? std::optional<QString>(QString::number(max))
                                                                    : std::nullopt}},
                                  smNamespace());
}

} // namespace vexal
