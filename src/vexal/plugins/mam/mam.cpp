/*
 * Builds the data form that narrows an archive query, of the type MAMQuery carries in its `form`.
 * The hidden FORM_TYPE field goes in first, followed by one single-valued field for each bound
 * given.
 */
#include "vexal/plugins/mam/mam.h"

#include "vexal/stanza/namespaces.h"

namespace vexal {

namespace {

Field singleValueField(const QString &var, const QString &value, std::optional<FieldType> type = std::nullopt) {
    Field field;
    field.var = var;
    field.type = type;
    field.values = {value};
    return field;
}

} // namespace

Form MAM::createFilter(const std::optional<QString> &start, const std::optional<QString> &with) {
    Form form(FormType::submit);
    form.fields.push_back(
        singleValueField(QStringLiteral("FORM_TYPE"), Namespaces::get(QStringLiteral("MAM")), FieldType::hidden));
    // Tested for presence before content, as the optional must not be dereferenced when absent.
    // With neither bound the form still carries FORM_TYPE.
    if (start && !start->isEmpty())
        form.fields.push_back(singleValueField(QStringLiteral("start"), *start));
    if (with && !with->isEmpty())
        form.fields.push_back(singleValueField(QStringLiteral("with"), *with));
    return form;
}

} // namespace vexal
