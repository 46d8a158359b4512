/*
 * Turns counter attributes into 32-bit values, rejecting text that would not fit.
 */
#include "vexal/client/sm_counter.h"

#include "vexal/stanza/decimal.h"

#include <QString>

namespace vexal {

SMCounter parseSMCounter(QStringView text) {
    bool ok = false;
    // Parsed as 64 bits so 4294967296 reaches the range check instead of wrapping to 0 in the
    // cast.
    const qulonglong value = text.trimmed().toULongLong(&ok);
    if (!ok || value > 0xFFFFFFFFull)
        throw InvalidNumberError("not a stream-management counter: " + text.toString().toStdString());
    return static_cast<SMCounter>(value);
}

// Absence gives nullopt, but a present empty attribute still throws.
std::optional<SMCounter> parseOptionalSMCounter(const std::optional<QString> &text) {
    if (!text)
        return std::nullopt;
    return parseSMCounter(*text);
}

} // namespace vexal
