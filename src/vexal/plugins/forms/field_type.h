#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace vexal {

// The kinds of data form field, in the order of their wire names below.
enum class FieldType {
    boolean,     // "boolean"
    fixed,       // "fixed"
    hidden,      // "hidden"
    jidMulti,    // "jid-multi"
    jidSingle,   // "jid-single"
    listMulti,   // "list-multi"
    listSingle,  // "list-single"
    textMulti,   // "text-multi"
    textPrivate, // "text-private"
    textSingle,  // "text-single"
};

QString toWireName(FieldType type);
// None for a name that is not one of the ten.
std::optional<FieldType> fieldTypeFromWireName(QStringView wireName);

} // namespace vexal
