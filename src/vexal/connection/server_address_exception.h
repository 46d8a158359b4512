#pragma once

#include "vexal/vexal_exception.h"

namespace vexal {

// A server address that cannot be used: the message says what to fix, and
// nothing is connected to.
class ServerAddressException : public VexalException {
public:
    enum class Reason {
        emptyHost,
        invalidPort,       // not a number from 1 to 65535
        malformedBrackets, // "[" without "]", text after "]", or no IPv6 address inside
        invalidHost,       // characters no host name has (blanks, "/", "@", ...)
    };

    ServerAddressException(Reason reason, const QString &text);

    Reason reason() const noexcept { return reason_; }

private:
    Reason reason_;
};

} // namespace vexal
