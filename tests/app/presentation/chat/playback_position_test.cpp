#include "presentation/chat/playback_position.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(PlaybackPositionTest, TimesBelowAnHourHaveMinutesAndSeconds) {
    const std::vector<std::pair<double, QString>> cases{
        {0, "00:00"},           {187, "03:07"},         {59.9994, "00:59"},   {59.9996, "01:00"},
        {3599.4, "59:59"},      {3600, "1:00:00"},      {75 * 60 + 9, "1:15:09"}, {3909, "1:05:09"},
        {36000 + 61, "10:01:01"}, {-5, "00:00"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(playbackTimeText(seconds), text) << seconds;
}

TEST(PlaybackPositionTest, FractionAndSeekTarget) {
    EXPECT_DOUBLE_EQ(playbackFraction(30, 120), 0.25);
    EXPECT_DOUBLE_EQ(playbackFraction(30, 0), 0.0);
    EXPECT_DOUBLE_EQ(playbackFraction(200, 120), 1.0);
    EXPECT_EQ(seekTargetMilliseconds(0.5, 61.001), 30501);
    EXPECT_EQ(seekTargetMilliseconds(1.5, 10), 10000);
    EXPECT_EQ(seekTargetMilliseconds(0.5, 0), 0);
}

} // namespace
} // namespace ostrel
