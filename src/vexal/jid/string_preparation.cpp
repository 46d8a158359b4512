/*
 * Runs a named profile over a text as an ordered list of steps, each of which either rewrites the
 * text or refuses it with an exception. Profiles are written down with table names, then resolved
 * once into spans over the generated tables, so a later call only has to find its profile and walk
 * the steps. Every table test goes through one binary search per UTF-16 unit. The resolved list is
 * shared by all callers and is not changed once built.
 */
#include "vexal/jid/string_preparation.h"

#include "vexal/jid/stringprep_tables.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace vexal {
namespace {

enum class StepKind { Map, Prohibit, Unassigned, Nfkc, Bidi, BidiProhibit, BidiRal, BidiL };

// The name is a view, so it must refer to storage that outlives the profile list; string literals
// do.
struct StepDefinition {
    StepKind kind;
    std::string_view table; // empty for steps without a table
};

struct ProfileDefinition {
    std::u16string_view name;
    std::vector<StepDefinition> steps;
};

// The steps of each profile in order. Normalisation and the bidirectional
// checks are carried in the lists but leave the text unchanged.
const std::vector<ProfileDefinition> &profileDefinitions() {
    using enum StepKind;
    // Order matters within a list. Mappings come first so that the prohibition steps judge the
    // mapped text: in saslprep the Map over C_1_2 precedes the Prohibit over the same table, which
    // therefore sees only what the mapping left.
    static const std::vector<ProfileDefinition> profiles{
        {u"nodeprep",
         {{Map, "rfc3454-B_1"},          {Map, "rfc3454-B_2"},        {Nfkc, {}},
          {Prohibit, "rfc3454-C_1_1"},   {Prohibit, "rfc3454-C_1_2"}, {Prohibit, "rfc3454-C_2_1"},
          {Prohibit, "rfc3454-C_2_2"},   {Prohibit, "rfc3454-C_3"},   {Prohibit, "rfc3454-C_4"},
          {Prohibit, "rfc3454-C_5"},     {Prohibit, "rfc3454-C_6"},   {Prohibit, "rfc3454-C_7"},
          {Prohibit, "rfc3454-C_8"},     {Prohibit, "rfc3454-C_9"},   {Prohibit, "nodeprep-prohibit"},
          {Bidi, {}},                    {BidiProhibit, "rfc3454-C_8"}, {BidiRal, "rfc3454-D_1"},
          {BidiL, "rfc3454-D_2"},        {Unassigned, "rfc3454-A_1"}}},
        {u"nameprep",
         {{Map, "rfc3454-B_1"},        {Map, "rfc3454-B_2"},         {Nfkc, {}},
          {Prohibit, "rfc3454-C_1_2"}, {Prohibit, "rfc3454-C_2_2"},  {Prohibit, "rfc3454-C_3"},
          {Prohibit, "rfc3454-C_4"},   {Prohibit, "rfc3454-C_5"},    {Prohibit, "rfc3454-C_6"},
          {Prohibit, "rfc3454-C_7"},   {Prohibit, "rfc3454-C_8"},    {Prohibit, "rfc3454-C_9"},
          {Bidi, {}},                  {BidiProhibit, "rfc3454-C_8"}, {BidiRal, "rfc3454-D_1"},
          {BidiL, "rfc3454-D_2"},      {Unassigned, "rfc3454-A_1"}}},
        {u"resourceprep",
         {{Map, "rfc3454-B_1"},        {Nfkc, {}},                   {Prohibit, "rfc3454-C_1_2"},
          {Prohibit, "rfc3454-C_2_1"}, {Prohibit, "rfc3454-C_2_2"},  {Prohibit, "rfc3454-C_3"},
          {Prohibit, "rfc3454-C_4"},   {Prohibit, "rfc3454-C_5"},    {Prohibit, "rfc3454-C_6"},
          {Prohibit, "rfc3454-C_7"},   {Prohibit, "rfc3454-C_8"},    {Prohibit, "rfc3454-C_9"},
          {Bidi, {}},                  {BidiProhibit, "rfc3454-C_8"}, {BidiRal, "rfc3454-D_1"},
          {BidiL, "rfc3454-D_2"},      {Unassigned, "rfc3454-A_1"}}},
        {u"saslprep",
         {{Map, "rfc3454-B_1"},        {Map, "rfc3454-C_1_2"},       {Nfkc, {}},
          {Prohibit, "rfc3454-C_1_2"}, {Prohibit, "rfc3454-C_2_1"},  {Prohibit, "rfc3454-C_2_2"},
          {Prohibit, "rfc3454-C_3"},   {Prohibit, "rfc3454-C_4"},    {Prohibit, "rfc3454-C_5"},
          {Prohibit, "rfc3454-C_6"},   {Prohibit, "rfc3454-C_7"},    {Prohibit, "rfc3454-C_8"},
          {Prohibit, "rfc3454-C_9"},   {Bidi, {}},                   {Unassigned, "rfc3454-A_1"}}},
    };
    return profiles;
}

// The linear scan is affordable because it runs only while the profiles are being resolved. A
// missing name is a programming error, hence logic_error rather than StringPreparationException.
std::span<const StringPrepEntry> tableNamed(std::string_view name) {
    for (const auto &table : stringPrepTables()) {
        if (table.name == name)
            return table.entries;
    }
    throw std::logic_error("stringprep table missing: " + std::string(name));
}

// Binary search over entries sorted by start.
const StringPrepEntry *findEntry(std::span<const StringPrepEntry> entries, char16_t unit) {
    // The candidates are the half-open range [low, high). With rows 41-5A and 61-7A (hex), unit 60
    // tries row 1 and sets high to 1, then tries row 0 and sets low to 1, which ends the search
    // without a match. Rows must not overlap, and both ends of a row are inclusive.
    std::size_t low = 0;
    std::size_t high = entries.size();
    while (low < high) {
        const std::size_t middle = (low + high) / 2;
        const auto &entry = entries[middle];
        if (unit < entry.start)
            high = middle;
        else if (unit <= entry.end)
            return &entry;
        else
            low = middle + 1;
    }
    return nullptr;
}

// The span doesn't own its rows; they must live as long as the process.
struct ResolvedStep {
    StepKind kind;
    std::span<const StringPrepEntry> table;
};

struct ResolvedProfile {
    std::u16string_view name;
    std::vector<ResolvedStep> steps;
};

// Tables are resolved by name once, on first use, and kept for the process.
const std::vector<ResolvedProfile> &resolvedProfiles() {
    // Initialisation of a local static is thread-safe. If a table is missing, the exception leaves
    // it uninitialised, so every profile fails, and the next call tries again.
    static const std::vector<ResolvedProfile> resolved = [] {
        std::vector<ResolvedProfile> out;
        for (const auto &definition : profileDefinitions()) {
            ResolvedProfile profile{definition.name, {}};
            for (const auto &step : definition.steps) {
                // Steps without a table get an empty span here, since looking up an empty name
                // would throw. Tables of the bidirectional steps are looked up too, so they must
                // exist.
                profile.steps.push_back(
                    {step.kind, step.table.empty() ? std::span<const StringPrepEntry>{} : tableNamed(step.table)});
            }
            out.push_back(std::move(profile));
        }
        return out;
    }();
    return resolved;
}

// The match is exact and case-sensitive.
const ResolvedProfile &profileNamed(QStringView name) {
    for (const auto &profile : resolvedProfiles()) {
        if (QStringView(profile.name.data(), qsizetype(profile.name.size())) == name)
            return profile;
    }
    throw std::invalid_argument("unknown stringprep profile: " + name.toString().toStdString());
}

// One pass over the input: replacement text is not mapped again by the same step. An empty
// replacement deletes the unit, and a longer one lets the result outgrow the reserved size.
QString applyMap(const QString &text, std::span<const StringPrepEntry> table) {
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        if (const auto *entry = findEntry(table, ch.unicode()))
            out += QStringView(entry->replacement);
        else
            out += ch;
    }
    return out;
}

bool containsAny(const QString &text, std::span<const StringPrepEntry> table) {
    for (const QChar ch : text) {
        if (findEntry(table, ch.unicode()))
            return true;
    }
    return false;
}

} // namespace

QString StringPreparation::stringprep(QStringView profileName, const QString &text) {
    const auto &profile = profileNamed(profileName);
    // Steps work on this copy, so the caller's text stays as it was even when a later step throws.
    QString current = text;
    for (const auto &step : profile.steps) {
        switch (step.kind) {
        case StepKind::Map:
            current = applyMap(current, step.table);
            break;
        case StepKind::Prohibit:
            if (containsAny(current, step.table))
                throw StringPreparationException("stringprep contains prohibited");
            break;
        case StepKind::Unassigned:
            // Runs last in each profile, so a text with both prohibited and unassigned characters
            // is reported as prohibited.
            if (containsAny(current, step.table))
                throw StringPreparationException("stringprep contains unassigned");
            break;
        case StepKind::Nfkc:
        case StepKind::Bidi:
        case StepKind::BidiProhibit:
        case StepKind::BidiRal:
        case StepKind::BidiL:
            break;
        }
    }
    return current;
}

} // namespace vexal
