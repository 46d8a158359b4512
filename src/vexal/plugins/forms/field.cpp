/*
 * Converts one data form field to a Field and back, leaving the choices to FieldOption and the
 * kind to the field type table. Form uses the same reader for plain fields, reported columns and
 * item cells.
 */
#include "vexal/plugins/forms/field.h"

#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

// Inside the parentheses each name means the parameter, not the member. Label, description,
// options and required keep their defaults.
Field::Field(std::vector<QString> values, std::optional<QString> var, std::optional<FieldType> type)
    : var(std::move(var)), type(type), values(std::move(values)) {}

Field Field::fromXml(const XmlElement &element) {
    Field field;
    field.var = attributeByLocalName(element, u"var");
    field.label = attributeByLocalName(element, u"label");
    // An unknown kind leaves the type at none, so it is lost when the field is written again.
    if (const auto wireName = attributeByLocalName(element, u"type"))
        field.type = fieldTypeFromWireName(*wireName);
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView name = child->localName();
        // A repeated "desc" replaces the earlier one, while each "value" and "option" adds an
        // entry. For "required" its mere presence counts; its text is not read.
        if (name == u"desc")
            field.description = child->innerText();
        else if (name == u"value")
            field.values.push_back(child->innerText());
        else if (name == u"required")
            field.required = true;
        else if (name == u"option")
            field.options.push_back(FieldOption::fromXml(*child));
    }
    return field;
}

XmlElement Field::toXml() const {
    XmlElement element = VexalUtils::xmlElement(
        QStringLiteral("field"), {{QStringLiteral("var"), nonEmpty(var)},
                                  {QStringLiteral("label"), nonEmpty(label)},
                                  {QStringLiteral("type"), type ? std::optional(toWireName(*type)) : std::nullopt}});
    if (const auto text = nonEmpty(description))
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("desc"), {}, std::nullopt, *text));
    // Values are written without the nonEmpty filter used for the description, so an empty one
    // keeps its place in the list.
    for (const QString &value : values)
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("value"), {}, std::nullopt, value));
    if (required)
        element.appendChild(XmlElement(QStringLiteral("required")));
    for (const FieldOption &option : options)
        element.appendChild(option.toXml());
    return element;
}

} // namespace vexal
