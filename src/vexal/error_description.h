#pragma once

#include <QString>

#include <exception>

namespace vexal {

// The message of a caught error for a log line: a VexalException's message,
// another exception's what(), or "unknown error".
QString describeError(std::exception_ptr error);

} // namespace vexal
