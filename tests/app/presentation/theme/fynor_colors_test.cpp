/*
 * Pins the light and dark palettes to literal colour values and checks the structures built on
 * them: the spectrum lists, the table of named entries and the brand gradient. Single colours are
 * tested through pointers to members, so one test body serves both palettes.
 */
#include "presentation/theme/fynor_colors.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

struct PaletteCase {
    const char *entry;
    QColor FynorColors::*member;
    // Written as 0xAARRGGBB. The hairline's 0x2E000000 is black with an alpha of 46 out of 255.
    QRgb light;
    QRgb dark;
};

class PaletteEntry : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteEntry, HasItsLightAndDarkValue) {
    const PaletteCase &c = GetParam();
    // rgba() keeps the alpha byte; rgb() would report every colour as opaque and fail for
    // translucent entries such as the hairline.
    EXPECT_EQ((FynorColors::light().*c.member).rgba(), c.light) << c.entry;
    EXPECT_EQ((FynorColors::dark().*c.member).rgba(), c.dark) << c.entry;
}

// The lambda at the end turns entry into the test's name, so each entry must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Palettes, PaletteEntry,
    ::testing::Values(PaletteCase{"neutral0", &FynorColors::neutral0, 0xFFFFFFFF, 0xFF070B14},
                      PaletteCase{"accent", &FynorColors::accent, 0xFF1E74D8, 0xFF4FB6E8},
                      PaletteCase{"appBackground", &FynorColors::appBackground, 0xFFEEF4FA, 0xFF0B1220},
                      PaletteCase{"textMuted", &FynorColors::textMuted, 0xFF5A6E85, 0xFF8494A8},
                      PaletteCase{"hairline", &FynorColors::hairline, 0x2E000000, 0x29FFFFFF},
                      PaletteCase{"shadowTint", &FynorColors::shadowTint, 0x08000000, 0x24000000},
                      PaletteCase{"ownBubble", &FynorColors::ownBubble, 0x0F1E74D8, 0x143AC9EC},
                      PaletteCase{"danger", &FynorColors::danger, 0xFFE5484D, 0xFFE5484D},
                      PaletteCase{"neutralAlt", &FynorColors::neutralAlt, 0xFFB6C8DA, 0xFF2C3A4F}),
    [](const auto &info) { return std::string(info.param.entry); });

TEST(FynorColors, SpectrumHasFourColoursInEachPalette) {
    // Order and repeats count: the light spectrum ends on the colour it starts with.
    const QList<QRgb> light{0xFF0F8C82, 0xFF2E6BF0, 0xFF126A9E, 0xFF0F8C82};
    const QList<QRgb> dark{0xFF2FE0A0, 0xFF4FD9C0, 0xFF34D399, 0xFF22C08A};
    QList<QRgb> lightSeen, darkSeen;
    for (const QColor &c : FynorColors::light().spectrum)
        lightSeen.append(c.rgba());
    for (const QColor &c : FynorColors::dark().spectrum)
        darkSeen.append(c.rgba());
    EXPECT_EQ(lightSeen, light);
    EXPECT_EQ(darkSeen, dark);
}

TEST(FynorColors, EntriesNameEveryColourOnce) {
    // Interpolation and the QML theme walk this list: a colour missing from
    // it would stay at the dark value forever.
    ASSERT_EQ(kFynorColorEntries.size(), 37u);
    // Compares every pair, 666 for 37 entries. The count alone would still pass if one colour were
    // listed twice in place of another.
    for (std::size_t i = 0; i < kFynorColorEntries.size(); ++i)
        for (std::size_t j = i + 1; j < kFynorColorEntries.size(); ++j)
            EXPECT_NE(kFynorColorEntries[i].member, kFynorColorEntries[j].member) << kFynorColorEntries[i].name;
    EXPECT_STREQ(kFynorColorEntries.front().name, "neutral0");
    EXPECT_STREQ(kFynorColorEntries.back().name, "neutralAlt");
}

TEST(FynorColors, GradientRunsCornerToCornerThroughThreeEvenStops) {
    const FynorColors &dark = FynorColors::dark();
    const QLinearGradient brand = dark.gradient();
    // In this mode the points are fractions of the painted shape's bounding box, so (0,0) to (1,1)
    // runs from the top left to the bottom right corner at any size.
    EXPECT_EQ(brand.coordinateMode(), QGradient::ObjectMode);
    EXPECT_EQ(brand.start(), QPointF(0, 0));
    EXPECT_EQ(brand.finalStop(), QPointF(1, 1));
    const QGradientStops expected{{0.0, dark.gradientStart}, {0.5, dark.gradientMiddle}, {1.0, dark.gradientEnd}};
    EXPECT_EQ(brand.stops(), expected);
}

} // namespace
} // namespace ostrel
