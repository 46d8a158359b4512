/*
 * Reads and writes whole data forms, delegating each field to Field and the form's purpose to the
 * form type functions. Reading flattens the table layout of a result form into one list, so
 * writing such a form gives plain fields rather than the rows it came from.
 */
#include "vexal/plugins/forms/form.h"

#include "vexal/stanza/missing_attribute_error.h"
#include "vexal/stanza/xml_helpers.h"
#include "vexal/stanza/namespaces.h"
#include "vexal/stanza/vexal_utils.h"

namespace vexal {

Form::Form(FormType type, std::vector<Field> fields, std::optional<QString> instructions, std::optional<Field> reported)
    : type(type), instructions(std::move(instructions)), reported(std::move(reported)), fields(std::move(fields)) {}

void Form::addFields(const std::vector<Field> &more) { fields.insert(fields.end(), more.begin(), more.end()); }

Form Form::fromXml(const XmlElement &element) {
    // The type is needed before a Form can be constructed, so its absence is reported before any
    // child is read. A type that is present but unknown does not throw and reads as a form.
    const auto wireType = attributeByLocalName(element, u"type");
    if (!wireType)
        throw MissingAttributeError(element.localName().toString().toStdString(), "type");
    Form form(formTypeFromWireName(*wireType));
    for (const XmlElement *child : element.childElementRange()) {
        const QStringView name = child->localName();
        if (name == u"instructions") {
            form.instructions = child->innerText();
        } else if (name == u"field") {
            form.fields.push_back(Field::fromXml(*child));
        } else if (name == u"reported") {
            // Each column overwrites the one before: with columns "a", "b" and "c" only "c"
            // remains.
            for (const XmlElement *column : child->childElementRange())
                form.reported = Field::fromXml(*column);
        } else if (name == u"item") {
            // Row boundaries are not recorded: two items of three cells each add six fields, in
            // document order.
            for (const XmlElement *cell : child->childElementRange())
                form.fields.push_back(Field::fromXml(*cell));
        }
        // "title" and anything else are not kept.
    }
    return form;
}

XmlElement Form::toXml() const {
    XmlElement element = VexalUtils::xmlElement(QStringLiteral("x"), {{QStringLiteral("type"), toWireName(type)}},
                                                Namespaces::get(QStringLiteral("FORMS")));
    if (const auto text = nonEmpty(instructions))
        element.appendChild(VexalUtils::xmlElement(QStringLiteral("instructions"), {}, std::nullopt, *text));
    for (const Field &field : fields)
        element.appendChild(field.toXml());
    if (reported) {
        // The holder is a reference to the child stored inside the element, so it can be filled
        // after being appended.
        XmlElement &holder = element.appendChild(XmlElement(QStringLiteral("reported")));
        holder.appendChild(reported->toXml());
    }
    return element;
}

} // namespace vexal
