/*
 * Carries the shared stanza attributes between XML and optional fields: loadAttributes() fills
 * them from a received element, and attributeHash() lists those to write, which
 * elementWithAttributes() puts on a new element. Empty strings are stored as read but left out on
 * writing.
 */
#include "vexal/stanza/attributes.h"

#include "vexal/xml/name_is.h"

namespace vexal {

void Attributes::loadAttributes(const XmlElement &element) {
    // Only the namespace is reset; the other fields keep their earlier value when the element
    // lacks the attribute.
    xmlNamespace.reset();
    bool namespaceSeen = false;
    for (const auto &attribute : element.attributes()) {
        const QStringView name = attribute.name;
        if (nameIs(name, u"type"))
            type = attribute.value;
        else if (nameIs(name, u"from"))
            from = JabberID::unvalidated(attribute.value);
        else if (nameIs(name, u"to"))
            to = JabberID::unvalidated(attribute.value);
        else if (nameIs(name, u"id"))
            id = attribute.value;
        else if (nameIs(name, u"lang"))
            language = attribute.value;
        else if (!namespaceSeen && nameIs(name, u"xmlns")) {
            // The first declaration counts, as a lookup by name finds it.
            xmlNamespace = attribute.value;
            namespaceSeen = true;
        }
    }
}

std::vector<std::pair<QString, QString>> Attributes::attributeHash() const {
    std::vector<std::pair<QString, QString>> hash;
    // An empty namespace counts as none, which also makes the language key "lang" instead of
    // "xml:lang" below.
    const bool hasNamespace = xmlNamespace && !xmlNamespace->isEmpty();
    if (hasNamespace)
        hash.emplace_back(QStringLiteral("xmlns"), *xmlNamespace);
    if (id && !id->isEmpty())
        hash.emplace_back(QStringLiteral("id"), *id);
    if (type && !type->isEmpty())
        hash.emplace_back(QStringLiteral("type"), *type);
    if (from)
        hash.emplace_back(QStringLiteral("from"), from->toString());
    if (to)
        hash.emplace_back(QStringLiteral("to"), to->toString());
    if (language && !language->isEmpty())
        hash.emplace_back(hasNamespace ? QStringLiteral("xml:lang") : QStringLiteral("lang"), *language);
    return hash;
}

XmlElement Attributes::elementWithAttributes(const QString &name) const {
    XmlElement element(name);
    // The list is a temporary that lives until the loop ends, so its strings can be moved out
    // instead of copied.
    for (auto &[key, value] : attributeHash())
        element.appendAttribute(std::move(key), std::move(value));
    return element;
}

} // namespace vexal
