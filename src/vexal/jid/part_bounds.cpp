#include "vexal/jid/part_bounds.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vexal {
namespace {

constexpr qsizetype kMaxPartUnits = 1023;

// Every received stanza carries two addresses, and the characters that
// matter are scattered through them (dots, digits and separators among
// letters): testing unit by unit mispredicts a branch at each of them. So
// the units are classified sixteen at a time into one bit per unit.
constexpr qsizetype kBlockUnits = 16;

struct Block {
    std::uint32_t slash = 0;
    std::uint32_t at = 0;
    std::uint32_t forbiddenInLocalpart = 0; // besides "/" and "@"
    std::uint32_t lineBreak = 0;
};

// " & ' : < >, as bits of the units below 64.
constexpr std::uint64_t kForbiddenInLocalpart =
    (1ull << '"') | (1ull << '&') | (1ull << '\'') | (1ull << ':') | (1ull << '<') | (1ull << '>');

#if !defined(__SSE2__)
// Any number of units up to a block, without a branch per unit.
Block classifyUnits(const char16_t *units, qsizetype count) {
    Block block;
    for (qsizetype i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        const std::uint32_t bit = std::uint32_t(1) << i;
        block.slash |= unit == u'/' ? bit : 0;
        block.at |= unit == u'@' ? bit : 0;
        block.forbiddenInLocalpart |= unit < 64 && ((kForbiddenInLocalpart >> unit) & 1) ? bit : 0;
        block.lineBreak |= unit == u'\n' || unit == u'\r' || (unit & ~char16_t(1)) == 0x2028 ? bit : 0;
    }
    return block;
}
#endif

#if defined(__SSE2__)
// One bit per unit of two halves of eight units each.
std::uint32_t bitsOf(__m128i low, __m128i high) {
    return std::uint32_t(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
}

__m128i equals(__m128i units, char16_t value) { return _mm_cmpeq_epi16(units, _mm_set1_epi16(short(value))); }

__m128i forbiddenInLocalpart(__m128i units) {
    const __m128i quotes = _mm_or_si128(equals(units, u'"'), equals(units, u'\''));
    const __m128i brackets = _mm_or_si128(equals(units, u'<'), equals(units, u'>'));
    return _mm_or_si128(_mm_or_si128(quotes, brackets), _mm_or_si128(equals(units, u'&'), equals(units, u':')));
}

__m128i lineBreak(__m128i units) {
    const __m128i paragraphOrLine = _mm_cmpeq_epi16(_mm_andnot_si128(_mm_set1_epi16(1), units), _mm_set1_epi16(0x2028));
    return _mm_or_si128(_mm_or_si128(equals(units, u'\n'), equals(units, u'\r')), paragraphOrLine);
}

Block classifyBlock(const char16_t *units) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + 8));
    return {bitsOf(equals(low, u'/'), equals(high, u'/')), bitsOf(equals(low, u'@'), equals(high, u'@')),
            bitsOf(forbiddenInLocalpart(low), forbiddenInLocalpart(high)), bitsOf(lineBreak(low), lineBreak(high))};
}
#endif

Block classify(const char16_t *units, qsizetype count) {
#if defined(__SSE2__)
    if (count == kBlockUnits)
        return classifyBlock(units);
    // The last units are copied into a whole block rather than classified
    // one by one: NUL is none of the characters looked for.
    char16_t padded[kBlockUnits] = {};
    std::memcpy(padded, units, std::size_t(count) * sizeof(char16_t));
    return classifyBlock(padded);
#else
    return classifyUnits(units, count);
#endif
}

// The bits below the lowest set bit of `bits`; all of them when none is set.
std::uint32_t below(std::uint32_t bits) { return bits == 0 ? ~std::uint32_t(0) : (bits & (0 - bits)) - 1; }

} // namespace

std::optional<PartBounds> findPartBounds(QStringView text) {
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    PartBounds bounds;
    bool forbiddenBeforeAt = false;
    bool secondAt = false;
    bool lineBreakInResource = false;
    for (qsizetype start = 0; start < size; start += kBlockUnits) {
        const Block block = classify(units + start, std::min(kBlockUnits, size - start));
        if (bounds.slash >= 0) {
            lineBreakInResource = lineBreakInResource || block.lineBreak != 0;
            continue;
        }
        const std::uint32_t beforeSlash = below(block.slash);
        std::uint32_t ats = block.at & beforeSlash;
        if (bounds.at < 0) {
            forbiddenBeforeAt = forbiddenBeforeAt || (block.forbiddenInLocalpart & beforeSlash & below(ats)) != 0;
            if (ats != 0) {
                bounds.at = start + std::countr_zero(ats);
                ats &= ats - 1;
            }
        }
        secondAt = secondAt || ats != 0;
        if (block.slash != 0) {
            bounds.slash = start + std::countr_zero(block.slash);
            lineBreakInResource = (block.lineBreak & ~beforeSlash) != 0;
        }
    }
    if (bounds.at >= 0 && (bounds.at == 0 || bounds.at > kMaxPartUnits || forbiddenBeforeAt))
        return std::nullopt;
    const qsizetype domainEnd = bounds.slash < 0 ? size : bounds.slash;
    const qsizetype domainSize = domainEnd - (bounds.at + 1);
    if (domainSize == 0 || domainSize > kMaxPartUnits || secondAt)
        return std::nullopt;
    if (bounds.slash >= 0) {
        const qsizetype resourceSize = size - bounds.slash - 1;
        if (resourceSize == 0 || resourceSize > kMaxPartUnits || lineBreakInResource)
            return std::nullopt;
    }
    return bounds;
}

} // namespace vexal
