#pragma once

#include <span>
#include <string_view>

namespace vexal {

// One row of an RFC 3454 table: a code point range and, for mapping tables,
// the text it maps to (empty for prohibition and check tables).
struct StringPrepEntry {
    char32_t start;
    char32_t end;
    const char16_t *replacement;
};

struct NamedStringPrepTable {
    std::string_view name;
    std::span<const StringPrepEntry> entries; // sorted ascending by start
};

// Every table the stringprep profiles refer to, by name. Generated data.
std::span<const NamedStringPrepTable> stringPrepTables();

} // namespace vexal
