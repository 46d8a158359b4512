#include "vexal/stanza/xml_helpers.h"

#include "vexal/xml/name_is.h"

namespace vexal {

std::optional<QString> attributeByLocalName(const XmlElement &element, QStringView localName) {
    for (const auto &attribute : element.attributes()) {
        const QStringView name(attribute.name);
        // Most attributes have no prefix: a name of the same length matches
        // only as a whole, and one no longer does not match at all.
        if (name.size() <= localName.size()) {
            if (sameName(name, localName))
                return attribute.value;
            continue;
        }
        const QStringView local = localNameOf(name);
        if (sameName(local, localName) && !nameIs(name.first(name.size() - local.size() - 1), u"xmlns"))
            return attribute.value;
    }
    return std::nullopt;
}

std::optional<QString> nonEmpty(const std::optional<QString> &value) {
    if (value && !value->isEmpty())
        return value;
    return std::nullopt;
}

void appendTextChild(XmlElement &parent, const QString &name, const std::optional<QString> &text) {
    if (text && !text->isEmpty())
        parent.appendChild(XmlElement(name)).appendText(*text);
}

} // namespace vexal
