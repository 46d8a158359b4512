#pragma once

#include <stdexcept>
#include <string>

namespace ostrel {

// The chat store could not be opened, read or written. The message names the
// store file and SQLite's own reason.
class ChatDatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace ostrel
