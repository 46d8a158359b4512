/*
 * Carries the success text as Base64 both ways, trimming it on reading; decoding is left to its
 * user, as in Scram::verifyServerSignature.
 */
#include "vexal/sasl/sasl_success.h"

#include "vexal/sasl/sasl_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SASLSuccess SASLSuccess::fromXml(const XmlElement &element) { return SASLSuccess(element.innerText().trimmed()); }

XmlElement SASLSuccess::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("success"), {}, saslNamespace(),
                                  text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

} // namespace vexal
