/*
 * Turns text into an int, throwing InvalidNumberError when it is empty, malformed or out of range.
 */
#include "vexal/stanza/decimal.h"

#include <QString>

namespace vexal {

int parseDecimal(QStringView text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        throw InvalidNumberError("not a decimal number: " + text.toString().left(64).toStdString());
    return value;
}

} // namespace vexal
