#include "presentation/chat/voice_bars.h"

#include <limits>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(VoiceBarsTest, TallestAtBothEndsLowestInTheMiddle) {
    EXPECT_DOUBLE_EQ(voiceBarAmplitude(0), 1.0);
    EXPECT_DOUBLE_EQ(voiceBarAmplitude(kVoiceBarCount - 1), 1.0);
    EXPECT_DOUBLE_EQ(voiceBarHeight(0), 22.0);
    for (int i = 0; i < kVoiceBarCount; ++i) {
        EXPECT_DOUBLE_EQ(voiceBarAmplitude(i), voiceBarAmplitude(kVoiceBarCount - 1 - i)) << i;
        EXPECT_GE(voiceBarAmplitude(i), 0.25) << i;
        if (i > 0 && i < kVoiceBarCount / 2)
            EXPECT_LT(voiceBarAmplitude(i), voiceBarAmplitude(i - 1)) << i;
    }
    EXPECT_LT(voiceBarHeight(15), 4.0 + 18.0 * 0.3);
}

TEST(VoiceBarsTest, BarWidthFollowsTheRow) {
    EXPECT_DOUBLE_EQ(voiceBarWidth(160), 3.0);
    EXPECT_DOUBLE_EQ(voiceBarWidth(std::numeric_limits<double>::infinity()), 3.0);
    EXPECT_DOUBLE_EQ(voiceBarWidth(128), 2.0);
    EXPECT_DOUBLE_EQ(voiceBarWidth(40), 0.0);
}

TEST(VoiceBarsTest, PlayedBarsFollowTheProgress) {
    struct Case {
        double position;
        double duration;
        int filled;
    };
    const std::vector<Case> cases{
        {4, 10, 13},  // 40 % of 32 bars is 12.8
        {0, 10, 0},   {10, 10, 32}, {15, 10, 32}, {3, 0, 0}, {-1, 10, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(filledVoiceBars(c.position, c.duration), c.filled) << c.position << "/" << c.duration;
}

} // namespace
} // namespace ostrel
