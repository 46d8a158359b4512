/*
 * Hands out attribute values as shared strings from a fixed table, converting from UTF-8 only when
 * the table has no match. One pass over the bytes gives both the hash that picks the slot and the
 * ASCII verdict. Empty, overlong and non-ASCII values are converted afresh and leave the table
 * untouched.
 */
#include "vexal/parser/value_cache.h"

#include "vexal/parser/utf8_key.h"

#include <cstring>

namespace vexal {

namespace {

// Longer values are not worth keeping (nor are they the repeating kind).
constexpr qsizetype kMaxValueBytes = 256;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The hash of utf8key::hash, and whether all bytes are ASCII.
std::uint64_t hashAscii(const char *utf8, qsizetype length, bool &ascii) {
    std::uint64_t value = std::uint64_t(length) * 0x9E3779B97F4A7C15ull;
    std::uint64_t seen = 0;
    qsizetype at = 0;
    for (; at + 8 <= length; at += 8) {
        const std::uint64_t word = utf8key::word(utf8 + at);
        seen |= word;
        value = utf8key::mix(value, word);
    }
    // For 11 bytes the loop takes bytes 0-7 and the tail rereads 3-10; the overlap cannot upset
    // the ASCII check, since OR-ing a byte twice changes nothing.
    if (at < length) {
        const std::uint64_t tail = utf8key::tail(utf8 + length, length);
        seen |= tail;
        value = utf8key::mix(value, tail);
    }
    ascii = (seen & kHighBits) == 0;
    return value;
}

bool sameAscii(const QString &value, const char *utf8, qsizetype length) {
    if (value.size() != length)
        return false;
    const auto *units = reinterpret_cast<const char16_t *>(value.constData());
    for (qsizetype i = 0; i < length; ++i) {
        if (units[i] != char16_t(static_cast<unsigned char>(utf8[i])))
            return false;
    }
    return true;
}

} // namespace

ValueCache::ValueCache(std::size_t slots) {
    std::size_t size = 16;
    // Rounds up to a power of two, so 1000 gives 1024; the mask in get() relies on it.
    while (size < slots)
        size *= 2;
    slots_.resize(size);
}

QString ValueCache::get(const char *utf8) {
    const auto length = qsizetype(std::strlen(utf8));
    if (length == 0 || length > kMaxValueBytes)
        return QString::fromUtf8(utf8, length);
    bool ascii = false;
    const std::uint64_t hash = hashAscii(utf8, length, ascii);
    if (!ascii)
        return QString::fromUtf8(utf8, length);
    Slot &slot = slots_[std::size_t(hash) & (slots_.size() - 1)];
    // An unused slot holds an empty string, so the length comparison rejects it even for a hash of
    // 0.
    if (slot.hash == hash && sameAscii(slot.value, utf8, length))
        return slot.value;
    slot.hash = hash;
    slot.value = QString::fromLatin1(utf8, length);
    return slot.value;
}

} // namespace vexal
