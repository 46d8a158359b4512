/*
 * Reads the offered mechanism names into a list without duplicates and writes one child element
 * for each.
 */
#include "vexal/sasl/sasl_mechanisms.h"

#include "vexal/sasl/sasl_namespace.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

SASLMechanisms::SASLMechanisms(QStringList names) {
    for (auto &name : names) {
        // The first occurrence keeps its place: PLAIN, ANONYMOUS, PLAIN becomes PLAIN, ANONYMOUS.
        if (!mechanisms.contains(name))
            mechanisms.append(std::move(name));
    }
}

SASLMechanisms SASLMechanisms::fromXml(const XmlElement &element) {
    QStringList names;
    for (const XmlElement *child : element.childElements()) {
        // Trimming comes before the duplicate check, so a name with surrounding line breaks still
        // equals the plain one.
        if (child->localName() == u"mechanism")
            names.append(child->innerText().trimmed());
    }
    return SASLMechanisms(std::move(names));
}

XmlElement SASLMechanisms::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("mechanisms"), {}, saslNamespace());
    for (const QString &mechanism : mechanisms)
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("mechanism"), {}, std::nullopt, mechanism));
    return element;
}

} // namespace vexal
