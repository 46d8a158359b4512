/*
 * Runs the nodeprep, resourceprep and saslprep profiles on short strings and checks what is
 * folded, dropped, kept or refused. Refusals are compared by message, so that prohibited and
 * unassigned characters stay distinct outcomes. The last test leaves the profiles aside and checks
 * the size and ordering of the range tables.
 */
#include "vexal/jid/string_preparation.h"
#include "vexal/jid/string_preparation_profiles.h"
#include "vexal/jid/stringprep_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using vexal::StringPreparation;
using vexal::StringPreparationException;
using vexal::StringPreparationProfiles;

namespace {

// Turns the outcome into text, so a call that wrongly succeeds shows up as "accepted" in the
// mismatch. Exceptions of other types pass through and fail the test.
std::string failureOf(auto &&prepare) {
    try {
        prepare();
    } catch (const StringPreparationException &e) {
        return e.what();
    }
    return "accepted";
}

TEST(StringPreparation, NodeprepFoldsCaseAndDropsMappedToNothing) {
    EXPECT_EQ(StringPreparationProfiles::nodePrep("User"), "user");
    // Folding may lengthen the text: the sharp s becomes two letters.
    EXPECT_EQ(StringPreparationProfiles::nodePrep(QString::fromUtf16(u"Stra\u00DFe")), "strasse");
    EXPECT_EQ(StringPreparationProfiles::nodePrep(QString::fromUtf16(u"\u0410\u041B\u0418\u0421\u0410")),
              QString::fromUtf16(u"\u0430\u043B\u0438\u0441\u0430"));
    EXPECT_EQ(StringPreparationProfiles::nodePrep(QString::fromUtf16(u"a\u200Bb")), "ab");
}

TEST(StringPreparation, ResourceprepKeepsCase) {
    EXPECT_EQ(StringPreparationProfiles::resourcePrep("Home Desk"), "Home Desk");
    EXPECT_EQ(StringPreparationProfiles::resourcePrep(QString::fromUtf16(u"Ho\u00ADme")), "Home");
}

TEST(StringPreparation, SaslprepRemovesNonAsciiSpacesAndRefusesControls) {
    EXPECT_EQ(StringPreparationProfiles::saslPrep(QString::fromUtf16(u"pass\u00A0word")), "password");
    EXPECT_EQ(StringPreparationProfiles::saslPrep("pass word"), "pass word");
    EXPECT_EQ(failureOf([] { StringPreparationProfiles::saslPrep(QString::fromUtf16(u"bell\u0007")); }), "stringprep contains prohibited");
    // U+0221 has no character in Unicode 3.2, the version stringprep is defined on, so it counts
    // as unassigned although later versions define it.
    EXPECT_EQ(failureOf([] { StringPreparationProfiles::saslPrep(QString::fromUtf16(u"\u0221")); }), "stringprep contains unassigned");
}

TEST(StringPreparation, RefusesCharactersOutsideTheBasicPlaneAsSurrogates) {
    for (const char *profile : {"nodeprep", "nameprep", "resourceprep", "saslprep"}) {
        // In UTF-16 this character is the pair D835 DC00, and surrogate codes are prohibited in
        // the four profiles.
        EXPECT_EQ(failureOf([&] { StringPreparation::stringprep(QString::fromLatin1(profile), QString::fromUtf16(u"x\U0001D400")); }),
                  "stringprep contains prohibited")
            << profile;
    }
}

TEST(StringPreparation, NodeprepProhibitsTheAddressDelimiters) {
    // Iterating a string object instead of the bare literal leaves out the terminating null.
    for (const char16_t ch : std::u16string(u"\"&'/:<>@")) {
        EXPECT_EQ(failureOf([&] { StringPreparationProfiles::nodePrep(QString(QChar(ch))); }),
                  "stringprep contains prohibited");
    }
}

TEST(StringPreparation, UnknownProfileIsAnError) {
    EXPECT_THROW(StringPreparation::stringprep(u"idnaprep", "x"), std::invalid_argument);
}

TEST(StringPreparation, TablesHaveTheShapeOfTheirRfcListing) {
    // Sizes count ranges, not characters.
    const std::map<std::string, std::size_t> expectedSizes{
        {"rfc3454-A_1", 396}, {"rfc3454-B_1", 27},  {"rfc3454-B_2", 1371}, {"rfc3454-C_1_1", 1},
        {"rfc3454-C_1_2", 17}, {"rfc3454-C_2_1", 2}, {"rfc3454-C_2_2", 16}, {"rfc3454-C_3", 3},
        {"rfc3454-C_4", 18},  {"rfc3454-C_5", 1},   {"rfc3454-C_6", 5},    {"rfc3454-C_7", 1},
        {"rfc3454-C_8", 15},  {"rfc3454-C_9", 2},   {"rfc3454-D_1", 34},   {"rfc3454-D_2", 360},
        {"nodeprep-prohibit", 8}};
    std::map<std::string, std::size_t> actual;
    for (const auto &table : vexal::stringPrepTables()) {
        actual[std::string(table.name)] = table.entries.size();
        // Ranges must ascend without touching or overlapping at their ends; a table with one entry
        // has no pair to compare.
        for (std::size_t i = 1; i < table.entries.size(); ++i)
            ASSERT_LT(table.entries[i - 1].end, table.entries[i].start) << table.name;
    }
    // Looking up a missing table inserts a size of 0, so its absence fails here as a wrong size. A
    // table not listed above goes unnoticed.
    for (const auto &[name, size] : expectedSizes)
        EXPECT_EQ(actual[name], size) << name;
}

} // namespace
