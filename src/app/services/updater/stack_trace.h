#pragma once

#include <QString>

#include <exception>

namespace ostrel {

// The calling thread's stack, one frame a line (innermost first), as far as
// the C library can tell without debug information: module, symbol when
// exported, and offset.
QString currentStackTrace();

// The stack trace for the log line of a caught error: where it was thrown
// when the error recorded it (UpdateCheckError does), else where it is
// handled, after the error's type.
QString stackTraceOf(std::exception_ptr error);

} // namespace ostrel
