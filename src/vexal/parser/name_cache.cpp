#include "vexal/parser/name_cache.h"

#include <cstring>

namespace vexal {

NameCache::NameCache(qsizetype capacity) : capacity_(capacity) {
    std::size_t slots = 16;
    while (slots < std::size_t(capacity) * 2)
        slots *= 2;
    slots_.resize(slots);
}

QString NameCache::get(const char *utf8) {
    const auto length = qsizetype(std::strlen(utf8));
    // Eight bytes at a time, each word mixed by a multiply: good enough to
    // spread names over the table, and cheap.
    std::uint64_t hash = std::uint64_t(length) * 0x9E3779B97F4A7C15ull;
    qsizetype at = 0;
    for (; at + 8 <= length; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, utf8 + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    if (at < length) {
        std::uint64_t word = 0;
        std::memcpy(&word, utf8 + at, std::size_t(length - at));
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }

    const std::size_t mask = slots_.size() - 1;
    for (std::size_t index = std::size_t(hash) & mask;; index = (index + 1) & mask) {
        Slot &slot = slots_[index];
        if (slot.key.isNull()) {
            QString name = QString::fromUtf8(utf8, length);
            if (size_ < capacity_) {
                slot.hash = hash;
                slot.key = QByteArray(utf8, length);
                slot.name = name;
                ++size_;
            }
            return name;
        }
        if (slot.hash == hash && slot.key.size() == length && std::memcmp(slot.key.constData(), utf8, std::size_t(length)) == 0)
            return slot.name;
    }
}

} // namespace vexal
