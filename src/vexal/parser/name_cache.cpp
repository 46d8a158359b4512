#include "vexal/parser/name_cache.h"

#include "vexal/parser/utf8_key.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace vexal {

NameCache::NameCache(qsizetype capacity, NamePool &pool) : pool_(&pool), capacity_(capacity) {
    std::size_t size = 16;
    while (size < std::size_t(capacity) * 2)
        size *= 2;
    table_.resize(size);
    slots_.reserve(std::size_t(capacity));
}

namespace {

// Attributes whose values come back in stanza after stanza (addresses, stanza
// types, the capabilities of the few clients a contact uses), unlike ids and
// time stamps.
bool valueRepeats(std::string_view name) {
    return name == "to" || name == "from" || name == "type" || name == "by" || name == "xml:lang" || name == "node"
        || name == "ver" || name == "hash" || name == "jid";
}

NameTraits traitsOf(std::string_view name) {
    return {.declaration = name.starts_with("xmlns"), .repeatsValue = valueRepeats(name)};
}

// Whether the null-terminated `text` is `key`. Byte by byte, so that a
// shorter text is never read past its end.
bool sameText(const char *key, qsizetype length, const char *text) {
    for (qsizetype i = 0; i < length; ++i) {
        if (key[i] != text[i])
            return false;
    }
    return text[length] == '\0';
}

} // namespace

const NameCache::Slot *NameCache::find(const char *utf8, QString &converted, NameTraits &traits) {
    const auto length = qsizetype(std::strlen(utf8));
    const std::uint64_t hash = utf8key::hash(utf8, length);

    const std::size_t mask = table_.size() - 1;
    for (std::size_t index = std::size_t(hash) & mask;; index = (index + 1) & mask) {
        const std::uint32_t entry = table_[index];
        if (entry == 0) {
            const std::string_view bytes(utf8, std::size_t(length));
            traits = traitsOf(bytes);
            const auto interned = pool_->intern(bytes);
            if (!interned) {
                converted = QString::fromUtf8(utf8, length);
                return nullptr;
            }
            if (qsizetype(slots_.size()) >= capacity_) {
                converted = interned->name;
                return nullptr;
            }
            slots_.push_back({hash, interned->utf8, length, interned->name, traits});
            table_[index] = std::uint32_t(slots_.size());
            return &slots_.back();
        }
        const Slot &slot = slots_[entry - 1];
        if (slot.hash == hash && slot.length == length && utf8key::sameBytes(slot.key, utf8, length))
            return &slot;
    }
}

QString NameCache::get(const char *utf8, NameTraits *traits) {
    QString converted;
    NameTraits found;
    const Slot *slot = find(utf8, converted, found);
    if (slot)
        found = slot->traits;
    if (traits)
        *traits = found;
    return slot ? slot->name : converted;
}

QString NameCache::attributeName(const char *utf8, NameTraits &traits) {
    Recent &recent = recent_[(reinterpret_cast<std::uintptr_t>(utf8) >> 3) & (recent_.size() - 1)];
    if (recent.address == utf8 && sameText(recent.slot->key, recent.slot->length, utf8)) {
        traits = recent.slot->traits;
        return recent.slot->name;
    }
    QString converted;
    const Slot *slot = find(utf8, converted, traits);
    if (!slot)
        return converted;
    recent = {utf8, slot};
    traits = slot->traits;
    return slot->name;
}

} // namespace vexal
