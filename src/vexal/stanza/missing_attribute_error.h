#pragma once

#include <stdexcept>
#include <string>

namespace vexal {

// Received XML that lacks an attribute its reader cannot do without.
// Deliberately not a VexalException: readers that keep unrecognised children
// generically on library exceptions must still fail on it.
class MissingAttributeError : public std::invalid_argument {
public:
    MissingAttributeError(const std::string &element, const std::string &attribute)
        : std::invalid_argument("element \"" + element + "\" has no \"" + attribute + "\" attribute") {}
};

} // namespace vexal
