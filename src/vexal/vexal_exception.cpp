/*
 * Holds the message and builds the what() text on the first call, keeping it in what_ so the
 * returned pointer outlives the call.
 */
#include "vexal/vexal_exception.h"

#include <utility>

namespace vexal {

VexalException::VexalException(QString message) : message_(std::move(message)) {}

QString VexalException::toString() const { return QStringLiteral("Vexal Exception: ") + message_; }

const char *VexalException::what() const noexcept {
    if (what_.empty()) {
        try {
            what_ = toString().toStdString();
        } catch (...) {
            // Building the text may throw, and an exception leaving a noexcept function would end
            // the program.
            return "Vexal Exception";
        }
    }
    return what_.c_str();
}

} // namespace vexal
