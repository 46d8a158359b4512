#include "vexal/stanza/xml_helpers.h"

namespace vexal {

std::optional<QString> attributeByLocalName(const XmlElement &element, QStringView localName) {
    for (const auto &attribute : element.attributes()) {
        const QStringView name(attribute.name);
        const qsizetype colon = name.indexOf(u':');
        if (colon < 0) {
            if (name == localName)
                return attribute.value;
        } else if (name.first(colon) != u"xmlns" && name.sliced(colon + 1) == localName) {
            return attribute.value;
        }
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
