#pragma once

#include <QStringView>

#include <optional>

namespace vexal {

// Where the separators of a well-formed address are: "@" (if there is a
// localpart) and "/" (if there is a resourcepart); -1 where there is none.
struct PartBounds {
    qsizetype at = -1;
    qsizetype slash = -1;

    bool operator==(const PartBounds &) const = default;
};

// Finds the parts of an address without preparing them: a localpart (1-1023
// units, none of " & ' / : < > @) and "@", then a domainpart (1-1023 units, no
// "/" or "@"), then optionally "/" and a resourcepart (1-1023 units of
// anything but line breaks; "/" and "@" allowed). Nothing when the text does
// not split that way.
std::optional<PartBounds> findPartBounds(QStringView text);

} // namespace vexal
