#pragma once

#include "vexal/parser/name_pool.h"

#include <QString>

#include <array>
#include <cstring>
#include <cstdint>
#include <vector>

namespace vexal {

// What the tree builder needs to know about an attribute name besides its
// text, worked out once per distinct name.
struct NameTraits {
    // A namespace declaration ("xmlns", "xmlns:..."): its value is a name too.
    bool declaration = false;
    // Its values come back in stanza after stanza ("to", "from", "type", ...),
    // unlike ids and time stamps: they are interned like names.
    bool repeatsValue = false;
};

// One parser's quick way to the interned names of a NamePool: a stream
// repeats a few dozen element and attribute names (and namespaces) in every
// stanza, and the addresses of its contacts, and an interned name costs no
// conversion, no allocation and no reference count. Bounded on its own as
// well; names the pool declines are converted afresh.
//
// Looked up once per name and attribute of every element, so it is an open
// addressing table with a cheap byte hash rather than a general hash map,
// and needs no lock.
class NameCache {
public:
    explicit NameCache(qsizetype capacity = 2048, NamePool &pool = NamePool::process());
    // Moves keep the slots where they are; a copy would not.
    NameCache(const NameCache &) = delete;
    NameCache &operator=(const NameCache &) = delete;
    NameCache(NameCache &&) noexcept = default;
    NameCache &operator=(NameCache &&) noexcept = default;

    // Tells cached names apart for value lookups.
    using NameId = std::uint32_t;
    static constexpr NameId kUncached = ~NameId(0);

    // A name as the cache found it.
    struct Name {
        QString text;
        NameTraits traits;
        // Just past the prefix's colon; 0 without a prefix.
        qsizetype localNameStart = 0;
        // kUncached when the cache had no room for it.
        NameId id = kUncached;
    };

    QString get(const char *utf8, NameTraits *traits = nullptr);

    // The same for element names, with where their local name starts.
    Name elementName(const char *utf8);

    // Expat hands out each distinct attribute name from one place for as
    // long as its parser lives, so the slot found last for an address is
    // tried first: only its text is compared, with no length to measure and
    // nothing to hash. Any other text at that address simply fails the
    // comparison.
    Name attributeName(const char *utf8);

    // A value of an attribute whose values repeat (traits.repeatsValue or
    // traits.declaration). They mostly repeat for the same attribute of the
    // same element (the namespace of an extension, the account's own address
    // in "to", a stanza's type), so the value last seen there is compared
    // first, again with nothing to hash.
    QString attributeValue(const char *utf8, NameId element, NameId attribute);

private:
    // A slot is one cache line: the hash, where the pool keeps the name, and
    // the first bytes of the name, so that most lookups compare within the
    // slot and touch no other memory; longer names are compared with the
    // pool's copy.
    static constexpr qsizetype kInlineBytes = 35;
    // Longer names are left to the pool.
    static constexpr qsizetype kMaxSlotBytes = 255;
    struct alignas(64) Slot {
        std::uint64_t hash = 0;
        const QChar *characters = nullptr; // the pool's
        const char *key = nullptr;         // the pool's bytes
        std::uint8_t length = 0;
        std::uint8_t units = 0;
        std::uint8_t localNameStart = 0;
        NameTraits traits;
        char bytes[kInlineBytes];

        // Null-terminated: inline names are shorter than their room, which
        // starts zeroed.
        const char *text() const { return length < kInlineBytes ? bytes : key; }
        bool holds(const char *utf8, qsizetype utf8Length, std::uint64_t utf8Hash) const;
        // Shares the pool's characters.
        QString name() const {
            return QString(QStringPrivate::fromRawData(reinterpret_cast<const char16_t *>(characters), units));
        }
    };
    static_assert(sizeof(Slot) == 64);
    struct Recent {
        const char *address = nullptr;
        const Slot *slot = nullptr;
    };
    struct RecentValue {
        NameId element = kUncached;
        NameId attribute = kUncached;
        NameId value = kUncached;
    };

    // The slot of the name, or null when the cache has no room for it (the
    // name and its traits are then in `converted` and `traits`).
    const Slot *find(const char *utf8, QString &converted, NameTraits &traits);
    const Slot *add(const char *utf8, qsizetype length, std::uint64_t hash, QString &converted, NameTraits &traits);
    Name nameOf(const Slot &slot) const;
    // Whether the null-terminated `utf8` is the slot's name. strncmp stops
    // at the end of either text: it reads no further than they reach.
    static bool sameText(const char *utf8, const Slot &slot) {
        return std::strncmp(utf8, slot.text(), std::size_t(slot.length) + 1) == 0;
    }
    void place(std::size_t slotIndex);
    void grow();

    NamePool *pool_;
    qsizetype capacity_;
    // The names in the order they came, kept together so that the few a
    // stream uses stay in a few cache lines; reserved up front, so a slot
    // never moves.
    std::vector<Slot> slots_;
    // Open addressing over the slots: 0 is free, else a slot's index + 1. A
    // power of two, at least twice the number of slots: it starts small, so
    // that the few names of a stream share a few cache lines, and doubles as
    // names come.
    std::vector<std::uint32_t> table_;
    std::array<Recent, 64> recent_{};
    std::array<RecentValue, 256> recentValues_{};
};

} // namespace vexal
