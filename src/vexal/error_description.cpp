/*
 * Rethrows the error so that the catch clauses can sort it by type, trying VexalException first;
 * the pointer must not be null.
 */
#include "vexal/error_description.h"

#include "vexal/vexal_exception.h"

namespace vexal {

QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const VexalException &exception) {
        return exception.message();
    } catch (const std::exception &exception) {
        return QString::fromUtf8(exception.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace vexal
