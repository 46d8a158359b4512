#pragma once

#include <QtGlobal>

#include <cstdint>
#include <cstring>

namespace vexal::utf8key {

// Hashing and comparing the short UTF-8 strings expat hands out (names,
// repeated attribute values) a word at a time, without reading past their
// end.

// Eight bytes from `at`; the caller makes sure they are there. A fixed-size
// copy compiles to one load.
inline std::uint64_t word(const char *at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

// 1-7 bytes as one value, by two overlapping loads that together cover
// them all: the string may end anywhere in memory, so nothing past it is read.
inline std::uint64_t small(const char *at, qsizetype count) {
    if (count >= 4) {
        std::uint32_t low, high;
        std::memcpy(&low, at, 4);
        std::memcpy(&high, at + count - 4, 4);
        return low | (std::uint64_t(high) << 32);
    }
    if (count >= 2) {
        std::uint16_t low, high;
        std::memcpy(&low, at, 2);
        std::memcpy(&high, at + count - 2, 2);
        return low | (std::uint64_t(high) << 16);
    }
    return count == 1 ? static_cast<unsigned char>(*at) : 0;
}

// The bytes after the whole words of a string of `length` bytes, ending at
// `end`: the last word read again when there is one, else the small reader.
inline std::uint64_t tail(const char *end, qsizetype length) {
    return length >= 8 ? word(end - 8) : small(end - length, length);
}

inline std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
    hash = (hash ^ value) * 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 32);
}

// Eight bytes at a time, each word mixed by a multiply: good enough to
// spread strings over a table, and cheap.
inline std::uint64_t hash(const char *utf8, qsizetype length) {
    std::uint64_t value = std::uint64_t(length) * 0x9E3779B97F4A7C15ull;
    qsizetype at = 0;
    for (; at + 8 <= length; at += 8)
        value = mix(value, word(utf8 + at));
    if (at < length)
        value = mix(value, tail(utf8 + length, length));
    return value;
}

// Compared a word at a time, inline.
inline bool sameBytes(const char *a, const char *b, qsizetype length) {
    qsizetype at = 0;
    for (; at + 8 <= length; at += 8) {
        if (word(a + at) != word(b + at))
            return false;
    }
    return at == length || tail(a + length, length) == tail(b + length, length);
}

} // namespace vexal::utf8key
