/*
 * Converts the server's confirmation of a resumed stream. `h` passes through the checked counter
 * parser, so 4294967296 or text such as "x" raises InvalidNumberError, while a missing attribute
 * leaves its field empty.
 */
#include "vexal/client/sm_resumed.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SMResumed SMResumed::fromXml(const XmlElement &element) {
    SMResumed resumed;
    resumed.previd = element.attribute(u"previd");
    resumed.h = parseOptionalSMCounter(element.attribute(u"h"));
    return resumed;
}

XmlElement SMResumed::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("resumed"),
                                  {{QStringLiteral("previd"), previd},
                                   {QStringLiteral("h"), h ? std::optional<QString>(QString::number(*h)) : std::nullopt}},
                                  smNamespace());
}

} // namespace vexal
