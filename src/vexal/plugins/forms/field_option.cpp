/*
 * Converts one choice of a list field to a FieldOption and back, with the label as an attribute
 * and the value as a child element.
 */
#include "vexal/plugins/forms/field_option.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

FieldOption FieldOption::fromXml(const XmlElement &element) {
    FieldOption option;
    option.label = attributeByLocalName(element, u"label");
    if (const XmlElement *value = element.firstChild(u"value"))
        option.value = value->innerText();
    return option;
}

XmlElement FieldOption::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("option"), {{QStringLiteral("label"), label}});
    // Only presence is tested: an empty value is still written as a "value" child, distinct from
    // having none.
    if (value)
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("value"), {}, std::nullopt, *value));
    return element;
}

} // namespace vexal
