#pragma once

#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vexal {

// Whether a name equals a literal, compared inline: the decoders compare
// every child and attribute name of every received stanza against a few
// literals, where QString's own comparison is a library call each. Taking
// the literal as an array makes its length a constant.
template <std::size_t N>
inline bool nameIs(QStringView name, const char16_t (&expected)[N]) noexcept {
    constexpr qsizetype length = qsizetype(N) - 1;
    return name.size() == length && std::equal(expected, expected + length, name.utf16());
}

inline bool nameIs(QStringView name, std::u16string_view expected) noexcept {
    return name.size() == qsizetype(expected.size())
        && std::equal(expected.begin(), expected.end(), name.utf16());
}

// The same for two names known only at run time: most differ in length, and
// are told apart without a call.
inline bool sameName(QStringView name, QStringView other) noexcept {
    return name.size() == other.size() && std::equal(name.utf16(), name.utf16() + name.size(), other.utf16());
}

} // namespace vexal
