/*
 * Carries a store failure with its optional underlying error, which toString adds on a second line
 * and message() does not add by itself.
 */
#include "vexal/database/database_exception.h"

namespace vexal {

DatabaseException::DatabaseException(QString message, std::optional<QString> original)
    : VexalException(std::move(message)), original_(std::move(original)) {}

QString DatabaseException::toString() const {
    QString text = QStringLiteral("DatabaseException: ") + message();
    if (original_)
        text += QStringLiteral("\nOriginal: ") + *original_;
    return text;
}

} // namespace vexal
