#include "vexal/parser/name_cache.h"

#include <cstring>
#include <string_view>

namespace vexal {

NameCache::NameCache(qsizetype capacity, NamePool &pool) : pool_(&pool), capacity_(capacity) {
    std::size_t slots = 16;
    while (slots < std::size_t(capacity) * 2)
        slots *= 2;
    slots_.resize(slots);
}

namespace {

// Eight bytes from `at`; the caller makes sure they are there. A fixed-size
// copy compiles to one load.
std::uint64_t word(const char *at) {
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

// 1-7 bytes as one value, by two overlapping loads that together cover
// them all: the name may end anywhere in memory, so nothing past it is read.
std::uint64_t small(const char *at, qsizetype count) {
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

// The bytes after the whole words of a name of `length` bytes, ending at
// `end`: the last word read again when there is one, else the small reader.
std::uint64_t tail(const char *end, qsizetype length) {
    return length >= 8 ? word(end - 8) : small(end - length, length);
}

std::uint64_t mix(std::uint64_t hash, std::uint64_t value) {
    hash = (hash ^ value) * 0xFF51AFD7ED558CCDull;
    return hash ^ (hash >> 32);
}

// Names are short: compared a word at a time, inline.
bool sameBytes(const char *a, const char *b, qsizetype length) {
    qsizetype at = 0;
    for (; at + 8 <= length; at += 8) {
        if (word(a + at) != word(b + at))
            return false;
    }
    return at == length || tail(a + length, length) == tail(b + length, length);
}

} // namespace

QString NameCache::get(const char *utf8) {
    const auto length = qsizetype(std::strlen(utf8));
    // Eight bytes at a time, each word mixed by a multiply: good enough to
    // spread names over the table, and cheap.
    std::uint64_t hash = std::uint64_t(length) * 0x9E3779B97F4A7C15ull;
    qsizetype at = 0;
    for (; at + 8 <= length; at += 8)
        hash = mix(hash, word(utf8 + at));
    if (at < length)
        hash = mix(hash, tail(utf8 + length, length));

    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = std::size_t(hash) & mask;; index = (index + 1) & mask) {
        Slot &slot = slots_[index];
        if (!slot.key) {
            const auto interned = pool_->intern(std::string_view(utf8, std::size_t(length)));
            if (!interned)
                return QString::fromUtf8(utf8, length);
            if (size_ < capacity_) {
                slot.hash = hash;
                slot.key = interned->utf8;
                slot.length = length;
                slot.name = interned->name;
                ++size_;
            }
            return interned->name;
        }
        if (slot.hash == hash && slot.length == length && sameBytes(slot.key, utf8, length))
            return slot.name;
    }
}

} // namespace vexal
