/*
 * Checks how one palette is blended into another. FynorTheme wraps a FynorColors, lerp() gives the
 * theme between the receiver and the other one, and colors() hands the palette back for
 * comparison; lerpColor() does the same for a single colour. The receiver decides the length of
 * the spectrum list, and fractions are dropped, not rounded.
 */
#include "presentation/theme/fynor_theme.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(FynorTheme, LerpWithoutOtherReturnsTheReceiver) {
    const FynorTheme light(FynorColors::light());
    EXPECT_EQ(light.lerp(nullptr, 0.5), light);
}

TEST(FynorTheme, LerpEndsAreThePalettesThemselves) {
    const FynorTheme light(FynorColors::light());
    const FynorTheme dark(FynorColors::dark());
    EXPECT_EQ(light.lerp(&dark, 0.0).colors(), FynorColors::light());
    EXPECT_EQ(light.lerp(&dark, 1.0).colors(), FynorColors::dark());
    EXPECT_EQ(dark.lerp(&light, 1.0).colors(), FynorColors::light());
}

TEST(FynorTheme, LerpMixesEachChannelAndTruncates) {
    const FynorTheme light(FynorColors::light());
    const FynorTheme dark(FynorColors::dark());
    const FynorColors half = light.lerp(&dark, 0.5).colors();
    // accent #FF1E74D8 → #FF4FB6E8: 30 + 49 / 2 = 54.5 → 54, 116 + 33 = 149, 216 + 8 = 224.
    EXPECT_EQ(half.accent.rgba(), 0xFF3695E0u);
    // hairline #2E000000 → #29FFFFFF: alpha 46 - 2.5 = 43.5 → 43, 127.5 → 127.
    EXPECT_EQ(half.hairline.rgba(), 0x2B7F7F7Fu);
    // spectrum[0] #FF0F8C82 → #FF2FE0A0: 15 + 16 = 31, 140 + 42 = 182, 130 + 15 = 145.
    ASSERT_EQ(half.spectrum.size(), 4);
    EXPECT_EQ(half.spectrum[0].rgba(), 0xFF1FB691u);
}

TEST(FynorTheme, LerpKeepsTheReceiversSpectrumLength) {
    FynorColors shortList = FynorColors::dark();
    // With 4 entries against 2, both directions can be tried: the result has the receiver's length
    // even at t = 1, where the colours are the other theme's.
    shortList.spectrum.resize(2);
    const FynorTheme light(FynorColors::light());
    const FynorTheme other(shortList);
    EXPECT_EQ(light.lerp(&other, 1.0).colors().spectrum.size(), 4);
    EXPECT_EQ(other.lerp(&light, 1.0).colors().spectrum.size(), 2);
}

TEST(LerpColor, StaysWithinChannelRangeOutsideZeroToOne) {
    // 0 + 255 * 1.5 = 382.5 is held at 255, and the -127.5 of the next line at 0.
    EXPECT_EQ(lerpColor(QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFFFFFFF), 1.5).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(lerpColor(QColor::fromRgba(0xFF000000), QColor::fromRgba(0xFFFFFFFF), -0.5).rgba(), 0xFF000000u);
}

} // namespace
} // namespace ostrel
