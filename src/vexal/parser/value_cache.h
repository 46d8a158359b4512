#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace vexal {

// One parser's recent attribute values of the kinds that repeat in stanza
// after stanza ("to", "from", "type", ...): a value seen before is handed out
// as the same shared string, with no conversion from UTF-8 and no allocation.
// Direct-mapped and fixed in size, so it stays bounded whatever a peer sends:
// a new value simply replaces the one in its slot.
//
// Only ASCII values are kept (addresses and stanza types nearly always are):
// their UTF-8 bytes compare unit by unit with the kept string's own
// characters, so a lookup touches the slot and that string and nothing else.
class ValueCache {
public:
    explicit ValueCache(std::size_t slots = 1024);

    QString get(const char *utf8);

private:
    struct Slot {
        std::uint64_t hash = 0;
        QString value;
    };

    std::vector<Slot> slots_; // a power of two
};

} // namespace vexal
