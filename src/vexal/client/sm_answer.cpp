/*
 * Converts the stream-management answer between XML and its packet, carrying the handled count `h`
 * both ways; a missing `h` stays missing instead of becoming 0.
 */
#include "vexal/client/sm_answer.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SMAnswer SMAnswer::fromXml(const XmlElement &element) {
    SMAnswer answer;
    answer.h = parseOptionalSMCounter(element.attribute(u"h"));
    return answer;
}

XmlElement SMAnswer::toXml() const {
    return VexalUtils::xmlElement(
        QStringLiteral("a"), {{QStringLiteral("h"), h ? std::optional<QString>(QString::number(*h)) : std::nullopt}},
        smNamespace());
}

} // namespace vexal
