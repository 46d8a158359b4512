/*
 * Writes the client's auth element, leaving out the mechanism attribute or the text when the
 * matching field is empty.
 */
#include "vexal/sasl/sasl_auth.h"

#include "vexal/sasl/sasl_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

XmlElement SASLAuth::toXml() const {
    XmlAttributeList attributes;
    if (!mechanism.isEmpty())
        attributes.emplace_back(QStringLiteral("mechanism"), mechanism);
    // Passing nullopt, not an empty string, is what marks the element as having no text.
    return VexalUtils::xmlElement(QStringLiteral("auth"), attributes, saslNamespace(),
                                  initialResponse.isEmpty() ? std::nullopt
                                                            : std::optional<QString>(initialResponse));
}

} // namespace vexal
