/*
 * Translates between FormType and the value of a form's "type" attribute. Reading is lenient and
 * does not report unknown names.
 */
#include "vexal/plugins/forms/form_type.h"

namespace vexal {

QString toWireName(FormType type) {
    switch (type) {
    case FormType::form: return QStringLiteral("form");
    case FormType::submit: return QStringLiteral("submit");
    case FormType::cancel: return QStringLiteral("cancel");
    case FormType::result: return QStringLiteral("result");
    }
    // Reached only for a value outside the enumerators; it matches the fallback used when reading.
    return QStringLiteral("form");
}

FormType formTypeFromWireName(QStringView wireName) {
    if (wireName == u"result")
        return FormType::result;
    if (wireName == u"submit")
        return FormType::submit;
    if (wireName == u"cancel")
        return FormType::cancel;
    return FormType::form;
}

} // namespace vexal
