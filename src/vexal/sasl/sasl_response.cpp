/*
 * Encodes the response on writing but does not decode on reading, so a packet made by fromXml
 * holds the element's raw text.
 */
#include "vexal/sasl/sasl_response.h"

#include "vexal/sasl/sasl_base64.h"
#include "vexal/sasl/sasl_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SASLResponse SASLResponse::fromXml(const XmlElement &element) { return SASLResponse(element.innerText()); }

XmlElement SASLResponse::toXml() const {
    const QString encoded = text.isEmpty() ? QStringLiteral("=") : sasl_base64::encode(text.toUtf8());
    return VexalUtils::xmlElement(QStringLiteral("response"), {}, saslNamespace(), encoded);
}

} // namespace vexal
