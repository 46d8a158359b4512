/*
 * Checks the text styles FynorType makes for the sans and mono families, and the QFont a TextStyle
 * turns into. Options are passed as an aggregate with named fields, so a test sets the ones it
 * cares about and the rest keep their defaults. Sans derives its line height from the size unless
 * one is given; mono uses a fixed 1.2.
 */
#include "presentation/theme/fynor_type.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// An empty height asks for the derived one. Heights are multiples of the font size, not pixels.
struct HeightCase {
    double size;
    std::optional<double> height;
    double expected;
};

class SansHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(SansHeight, FollowsTheSizeUnlessGiven) {
    const HeightCase &c = GetParam();
    EXPECT_DOUBLE_EQ(FynorType::sansStyle({.height = c.height, .size = c.size}).height, c.expected);
}

// Sizes 10 and 12 take the ratio 16 / 12, sizes 13 and 24 take 20 / 14, so the switch lies above
// 12. A line at size 12 is thus 12 * 16 / 12 = 16 px high. The last two rows show a given height
// winning over the ratio.
INSTANTIATE_TEST_SUITE_P(Sizes, SansHeight,
                         ::testing::Values(HeightCase{12, std::nullopt, 16.0 / 12.0},
                                           HeightCase{13, std::nullopt, 20.0 / 14.0},
                                           HeightCase{10, std::nullopt, 16.0 / 12.0},
                                           HeightCase{24, std::nullopt, 20.0 / 14.0},
                                           HeightCase{14, 1.0, 1.0}, HeightCase{12, 1.35, 1.35}));

TEST(FynorType, SansDefaults) {
    const TextStyle style = FynorType::sansStyle();
    EXPECT_EQ(style.family, "Inter");
    EXPECT_EQ(style.fallbacks, QStringList({"system-ui", "sans-serif"}));
    EXPECT_EQ(style.size, 14);
    EXPECT_EQ(style.weight, 400);
    EXPECT_FALSE(style.italic);
    EXPECT_FALSE(style.color.has_value());
    EXPECT_FALSE(style.letterSpacing.has_value());
    EXPECT_FALSE(style.tabular());
}

TEST(FynorType, TabularSansAndEveryMonoCarryTabularFigures) {
    EXPECT_TRUE(FynorType::sansStyle({.tabular = true}).tabular());
    // tnum is the OpenType feature for digits of equal width, so a changing number does not shift
    // the text around it; 1 turns it on.
    EXPECT_EQ(FynorType::sansStyle({.tabular = true}).features, QList<FontFeature>({{"tnum", 1}}));
    for (const TextStyle &mono : {FynorType::monoStyle(std::nullopt, 12), FynorType::monoStyle(QColor(Qt::red), 10),
                                  FynorType::monoStyle(std::nullopt, 12, {.letterSpacing = 0.6, .weight = 700})})
        EXPECT_TRUE(mono.tabular());
}

TEST(FynorType, MonoHasFixedHeightAndItsFamilies) {
    const TextStyle mono = FynorType::monoStyle(QColor(Qt::red), 12, {.letterSpacing = 0.6});
    EXPECT_DOUBLE_EQ(mono.height, 1.2);
    EXPECT_EQ(mono.family, "JetBrains Mono");
    EXPECT_EQ(mono.fallbacks, QStringList({"Menlo", "Consolas", "Courier New", "monospace"}));
    EXPECT_EQ(mono.color, QColor(Qt::red));
    EXPECT_EQ(mono.letterSpacing, 0.6);
    EXPECT_EQ(mono.weight, 400);
}

TEST(TextStyle, FontListsFamilyThenFallbacksAtPixelSize) {
    const QFont font = FynorType::sansStyle({.letterSpacing = 0.44, .size = 11, .weight = 700}).font();
    EXPECT_EQ(font.families(), QStringList({"Inter", "system-ui", "sans-serif"}));
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(font.letterSpacing(), 0.44, 1.0 / 64); // QFont keeps 1/64 pixel steps
}

} // namespace
} // namespace ostrel
