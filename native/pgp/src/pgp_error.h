#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::pgp {

// A failure whose text goes back to the caller as the reply's "error". Texts
// never carry secret material.
class PgpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ostrel::pgp
