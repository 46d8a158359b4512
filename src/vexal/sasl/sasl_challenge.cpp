/*
 * Converts a challenge between its Base64 element text and a string holding one character per
 * byte.
 */
#include "vexal/sasl/sasl_challenge.h"

#include "vexal/sasl/sasl_base64.h"
#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/sasl_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SASLChallenge SASLChallenge::fromXml(const XmlElement &element) {
    const auto bytes = sasl_base64::decode(element.innerText());
    // An empty element decodes to zero bytes and is accepted; only a failed decode throws.
    if (!bytes)
        throw SASLException::invalidBase64(QStringLiteral("challenge"));
    // Latin-1 maps bytes 0x00 to 0xFF one to one, so none is replaced.
    return SASLChallenge(QString::fromLatin1(*bytes));
}

XmlElement SASLChallenge::toXml() const {
    return VexalUtils::xmlElement(QStringLiteral("challenge"), {}, saslNamespace(),
                                  text.isEmpty() ? std::nullopt
                                                 : std::optional<QString>(VexalUtils::btoa(text)));
}

} // namespace vexal
