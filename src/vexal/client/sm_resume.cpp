/*
 * Converts the resume request between XML and its packet. Either attribute may be missing and
 * stays so in the packet, but a malformed `h` makes fromXml() throw InvalidNumberError instead of
 * yielding a packet.
 */
#include "vexal/client/sm_resume.h"

#include "vexal/client/sm_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SMResume SMResume::fromXml(const XmlElement &element) {
    SMResume resume;
    resume.h = parseOptionalSMCounter(element.attribute(u"h"));
    resume.previd = element.attribute(u"previd");
    return resume;
}

XmlElement SMResume::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("resume"),
                                  {{QStringLiteral("h"), h ? std::optional<QString>(QString::number(*h)) : std::nullopt},
                                   {QStringLiteral("previd"), previd}},
                                  smNamespace());
}

} // namespace vexal
