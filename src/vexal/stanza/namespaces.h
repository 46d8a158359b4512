#pragma once

#include <QString>

namespace vexal {

// The fixed registry of namespaces the library speaks, by upper-case key.
class Namespaces {
public:
    // Case-insensitive key; throws std::out_of_range for an unregistered key.
    static QString get(const QString &key);
};

} // namespace vexal
