/*
 * Turns the parser's UTF-8 names and repeating attribute values into QStrings, which share the
 * pool's characters unless the pool declines the text. The public lookups end in find(), which
 * probes the table and on a miss hands over to add(); that asks the pool, then fills a slot if
 * there is room. attributeName() and attributeValue() first try small direct-mapped arrays that
 * refer to slots, so slots must stay put and are never removed.
 */
#include "vexal/parser/name_cache.h"

#include "vexal/parser/utf8_key.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vexal {

NameCache::NameCache(qsizetype capacity, NamePool &pool) : pool_(&pool), capacity_(capacity) {
    table_.resize(64);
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

} // namespace

bool NameCache::Slot::holds(const char *utf8, qsizetype utf8Length, std::uint64_t utf8Hash) const {
    return hash == utf8Hash && length == utf8Length
        && utf8key::sameBytes(text(), utf8, length);
}

const NameCache::Slot *NameCache::find(const char *utf8, QString &converted, NameTraits &traits) {
    const auto length = qsizetype(std::strlen(utf8));
    const std::uint64_t hash = utf8key::hash(utf8, length);
    const std::size_t mask = table_.size() - 1;
    // The table is never more than half full, so a free entry ends the probe; as nothing is
    // removed, reaching one proves the name absent.
    for (std::size_t index = std::size_t(hash) & mask;; index = (index + 1) & mask) {
        const std::uint32_t entry = table_[index];
        if (entry == 0)
            return add(utf8, length, hash, converted, traits);
        const Slot &slot = slots_[entry - 1];
        if (slot.holds(utf8, length, hash))
            return &slot;
    }
}

const NameCache::Slot *NameCache::add(const char *utf8, qsizetype length, std::uint64_t hash, QString &converted,
                                      NameTraits &traits) {
    const std::string_view text(utf8, std::size_t(length));
    traits = traitsOf(text);
    const auto interned = pool_->intern(text);
    if (!interned) {
        converted = QString::fromUtf8(utf8, length);
        return nullptr;
    }
    // Keeps emplace_back() within the reserved room, since a reallocation would leave recent_ with
    // dangling pointers, and keeps the length within eight bits.
    if (qsizetype(slots_.size()) >= capacity_ || length > kMaxSlotBytes) {
        converted = interned->name;
        return nullptr;
    }
    Slot &slot = slots_.emplace_back();
    slot.hash = hash;
    slot.characters = interned->name.constData();
    slot.key = interned->utf8;
    slot.length = std::uint8_t(length);
    slot.units = std::uint8_t(interned->name.size());
    // Without a colon indexOf() gives -1, so the start becomes 0; in "xml:lang" the colon is at 3
    // and the start is 4.
    slot.localNameStart = std::uint8_t(interned->name.indexOf(u':') + 1);
    slot.traits = traits;
    std::memcpy(slot.bytes, utf8, std::size_t(std::min(length, kInlineBytes)));
    // The slot is already in slots_, so grow() places it with the others. With 64 entries, the
    // 33rd name gives 66 > 64 and the table doubles to 128.
    if (slots_.size() * 2 > table_.size())
        grow();
    else
        place(slots_.size() - 1);
    return &slot;
}

void NameCache::place(std::size_t slotIndex) {
    const std::size_t mask = table_.size() - 1;
    std::size_t index = std::size_t(slots_[slotIndex].hash) & mask;
    while (table_[index] != 0)
        index = (index + 1) & mask;
    table_[index] = std::uint32_t(slotIndex + 1);
}

// Every slot is placed anew because the mask widens: a hash of 70 starts at 6 in a table of 64,
// but at 70 in one of 128.
void NameCache::grow() {
    table_.assign(table_.size() * 2, 0);
    for (std::size_t slotIndex = 0; slotIndex < slots_.size(); ++slotIndex)
        place(slotIndex);
}

QString NameCache::get(const char *utf8, NameTraits *traits) {
    QString converted;
    NameTraits found;
    const Slot *slot = find(utf8, converted, found);
    if (slot)
        found = slot->traits;
    if (traits)
        *traits = found;
    return slot ? slot->name() : converted;
}

NameCache::Name NameCache::nameOf(const Slot &slot) const {
    return {slot.name(), slot.traits, slot.localNameStart, NameId(&slot - slots_.data())};
}

NameCache::Name NameCache::elementName(const char *utf8) {
    Name name;
    if (const Slot *slot = find(utf8, name.text, name.traits))
        return nameOf(*slot);
    name.localNameStart = name.text.indexOf(u':') + 1;
    return name;
}

NameCache::Name NameCache::attributeName(const char *utf8) {
    // The lowest three address bits are dropped: 0x1000 and 0x1200 share an entry, 0x1008 takes
    // the next. An unused entry has a null address, so the comparison fails before its null slot
    // is read.
    Recent &recent = recent_[(reinterpret_cast<std::uintptr_t>(utf8) >> 3) & (recent_.size() - 1)];
    if (recent.address == utf8 && sameText(utf8, *recent.slot))
        return nameOf(*recent.slot);
    Name name;
    const Slot *slot = find(utf8, name.text, name.traits);
    if (!slot) {
        name.localNameStart = name.text.indexOf(u':') + 1;
        return name;
    }
    recent = {utf8, slot};
    return nameOf(*slot);
}

QString NameCache::attributeValue(const char *utf8, NameId element, NameId attribute) {
    RecentValue *recent = nullptr;
    if (element != kUncached && attribute != kUncached) {
        // The multiplier keeps swapped pairs apart: (1, 2) gives 179 and (2, 1) gives 99. The full
        // pair is stored and checked, so pairs that share an entry only displace each other.
        recent = &recentValues_[((element * 0x9E3779B1u) ^ attribute) & (recentValues_.size() - 1)];
        if (recent->element == element && recent->attribute == attribute) {
            const Slot &slot = slots_[recent->value];
            if (sameText(utf8, slot))
                return slot.name();
        }
    }
    QString converted;
    NameTraits traits;
    const Slot *slot = find(utf8, converted, traits);
    if (!slot)
        return converted;
    if (recent)
        *recent = {element, attribute, NameId(slot - slots_.data())};
    return slot->name();
}

} // namespace vexal
