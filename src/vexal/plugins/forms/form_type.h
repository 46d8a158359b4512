#pragma once

#include <QString>
#include <QStringView>

namespace vexal {

// What a data form is for.
enum class FormType { form, submit, cancel, result };

QString toWireName(FormType type);
// "submit", "cancel" and "result" name those types; every other value reads as a form.
FormType formTypeFromWireName(QStringView wireName);

} // namespace vexal
