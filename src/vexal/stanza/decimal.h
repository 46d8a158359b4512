#pragma once

#include <QStringView>

#include <stdexcept>

namespace vexal {

// A number in received XML that is not a decimal integer. Deliberately not a
// VexalException: readers that keep unknown children generically on library
// exceptions must still fail on a malformed number.
class InvalidNumberError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Parses an optionally signed decimal integer, surrounding white space allowed.
int parseDecimal(QStringView text);

} // namespace vexal
