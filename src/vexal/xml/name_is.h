#pragma once

#include <QStringView>

#include <algorithm>
#include <string_view>

namespace vexal {

// Whether a name equals a literal, compared inline: the decoders compare
// every child and attribute name of every received stanza against a few
// literals, where QString's own comparison is a library call each.
inline bool nameIs(QStringView name, std::u16string_view expected) noexcept {
    return name.size() == qsizetype(expected.size())
        && std::equal(expected.begin(), expected.end(), name.utf16());
}

} // namespace vexal
