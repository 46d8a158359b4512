/*
 * Runs the tokenizer over a table of inputs and compares the complete list of runs, so order, kind
 * and text must all match. The small builders keep the expected lists readable, and PrintTo makes
 * a failed comparison show them.
 */
#include "presentation/smileys/smiley_tokens.h"

#include <gtest/gtest.h>

#include <ostream>

namespace ostrel {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SmileyRun and outside the unnamed one.
void PrintTo(const SmileyRun &run, std::ostream *out) {
    *out << (run.kind == SmileyRun::Kind::Smiley ? "face " : "text ") << '"' << run.text.toStdString() << '"';
}

namespace {

SmileyRun text(const char *value) {
    return {SmileyRun::Kind::Text, QString::fromUtf8(value)};
}

// A face run holds the bare code, without its colons.
SmileyRun face(const char *code) {
    return {SmileyRun::Kind::Smiley, QString::fromUtf8(code)};
}

struct TokenCase {
    const char *input;
    std::vector<SmileyRun> runs;
};

class SmileyTokensTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(SmileyTokensTest, SplitsTextIntoPlainRunsAndKnownFaces) {
    EXPECT_EQ(tokenizeSmileys(QString::fromUtf8(GetParam().input)), GetParam().runs) << GetParam().input;
}

// Empty input gives no runs at all, not one empty text run. In "::smile::" the first colon has no
// code after it and stays text, ":smile:" matches, and the last colon is left over.
INSTANTIATE_TEST_SUITE_P(
    Cases, SmileyTokensTest,
    ::testing::Values(
        TokenCase{"", {}},
        TokenCase{"no faces here", {text("no faces here")}},
        TokenCase{"hello :smile: world", {text("hello "), face("smile"), text(" world")}},
        // A capital letter, or a code the table lacks, leaves the token as text.
        TokenCase{"a :Smile: b", {text("a :Smile: b")}},
        TokenCase{"a :frown: b", {text("a :frown: b")}},
        // The pattern needs a code character between two colons.
        TokenCase{"::smile::", {text(":"), face("smile"), text(":")}},
        TokenCase{"::", {text("::")}},
        TokenCase{":smile::wink:", {face("smile"), face("wink")}},
        TokenCase{":smile-static::cool:!", {face("smile-static"), face("cool"), text("!")}},
        TokenCase{"x :frown: :heart:", {text("x :frown: "), face("heart")}},
        TokenCase{"привет :laugh:", {text("привет "), face("laugh")}}));

} // namespace
} // namespace ostrel
