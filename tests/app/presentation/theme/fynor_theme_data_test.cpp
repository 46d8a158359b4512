/*
 * Checks the theme data that fynorTheme() builds from a palette and a dark flag. The tests build
 * the dark and light variants and compare the results with the palette they came from, so a
 * changed palette colour needs no edit here, while a changed opacity, radius, size or weight does.
 * No state is shared between the tests.
 */
#include "presentation/theme/fynor_theme_data.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(FynorThemeData, ShadowIsBlackAtBrightnessAlpha) {
    const FynorThemeData dark = fynorTheme(FynorColors::dark(), true);
    const FynorThemeData light = fynorTheme(FynorColors::light(), false);
    // rgb() reports full opacity whatever the colour's alpha, so alpha is compared on its own.
    // 0.45 * 255 = 114.75 rounds to 115.
    EXPECT_EQ(dark.colorScheme.shadow.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(dark.colorScheme.shadow.alpha(), qRound(0.45 * 255));
    EXPECT_EQ(light.colorScheme.shadow.rgb(), QColor(Qt::black).rgb());
    EXPECT_EQ(light.colorScheme.shadow.alpha(), qRound(0.2 * 255));
    // 0.5 * 255 = 127.5 is a tie, which qRound() takes up to 128; truncating would give 127.
    EXPECT_EQ(dark.colorScheme.scrim.alpha(), qRound(0.5 * 255));
    EXPECT_TRUE(dark.colorScheme.dark);
    EXPECT_FALSE(light.colorScheme.dark);
}

TEST(FynorThemeData, CarriesItsPaletteAsTheExtension) {
    const FynorThemeData light = fynorTheme(FynorColors::light(), false);
    EXPECT_EQ(light.extension.colors(), FynorColors::light());
    EXPECT_EQ(light.windowBackground, FynorColors::light().appBackground);
    EXPECT_EQ(light.fontFamily, "Inter");
}

TEST(FynorThemeData, ErrorContainerIsDangerAtAFifth) {
    const FynorThemeData dark = fynorTheme(FynorColors::dark(), true);
    EXPECT_EQ(dark.colorScheme.errorContainer.rgb(), FynorColors::dark().danger.rgb());
    EXPECT_EQ(dark.colorScheme.errorContainer.alpha(), qRound(0.2 * 255));
}

TEST(FynorThemeData, InputsDialogsAndBadges) {
    const FynorColors &c = FynorColors::dark();
    const FynorThemeData dark = fynorTheme(c, true);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(dark.input.enabledBorder, (OutlineBorder{.radius = 9, .color = c.inputBorder}));
    EXPECT_EQ(dark.input.focusedBorder, (OutlineBorder{.radius = 9, .color = c.accent}));
    EXPECT_EQ(dark.input.hintStyle.size, 14);
    EXPECT_EQ(dark.input.hintStyle.color, c.textMuted);
    EXPECT_EQ(dark.dialog.radius, 14);
    EXPECT_EQ(dark.dialog.background, c.neutral4);
    EXPECT_EQ(dark.dialog.titleStyle.weight, 600);
    EXPECT_EQ(dark.badge.textStyle.size, 10);
    EXPECT_EQ(dark.badge.textStyle.weight, 700);
    EXPECT_DOUBLE_EQ(dark.badge.textStyle.height, 1.0);
    EXPECT_EQ(dark.text.labelSmall.color, c.textMuted);
    EXPECT_DOUBLE_EQ(dark.text.labelSmall.height, 1.0);
    EXPECT_EQ(dark.text.bodySmall.color, c.textSecondary);
    EXPECT_EQ(dark.text.titleLarge.color, c.textPrimary);
}

} // namespace
} // namespace ostrel
