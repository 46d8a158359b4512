/*
 * Checks the controller that holds the current palette and animates it when the mode is switched.
 * setDark() flips dark() at once, then a QVariantAnimation moves colors() from what is shown to
 * the target palette. Two tests take hold of that animation, pause it and set its time by hand,
 * which makes the blend exact; another lets it run in an event loop against the clock. Fonts and
 * line heights are checked last.
 */
#include "presentation/theme/theme_controller.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Counts the emissions of one signal.
struct Emissions {
    // The lambda holds this object's address, so the counter must not be copied or moved, and the
    // theme must not emit once the counter is gone.
    template <typename Signal>
    Emissions(ThemeController &theme, Signal signal) {
        QObject::connect(&theme, signal, &theme, [this] { ++count; });
    }
    int count = 0;
};

QVariantAnimation &switchAnimation(ThemeController &theme) {
    // The animation is looked up among the controller's QObject children, so it must keep the
    // controller as an ancestor.
    auto *animation = theme.findChild<QVariantAnimation *>();
    EXPECT_NE(animation, nullptr);
    return *animation;
}

TEST(ThemeController, StartsDark) {
    ThemeController theme;
    EXPECT_TRUE(theme.dark());
    EXPECT_EQ(theme.colors(), FynorColors::dark());
    EXPECT_EQ(theme.accent(), FynorColors::dark().accent);
}

TEST(ThemeController, SwitchBlendsOverTwoHundredMilliseconds) {
    ThemeController theme;
    Emissions darkChanged(theme, &ThemeController::darkChanged);
    theme.setDark(false);
    EXPECT_EQ(darkChanged.count, 1);
    EXPECT_FALSE(theme.dark());
    EXPECT_NE(theme.colors(), FynorColors::light());

    QVariantAnimation &animation = switchAnimation(theme);
    // While paused, the animation moves only through setCurrentTime(), so a slow machine cannot
    // change the result. 100 of 200 ms gives t = 0.5.
    animation.pause();
    animation.setCurrentTime(100);
    const FynorTheme dark(FynorColors::dark());
    const FynorTheme light(FynorColors::light());
    EXPECT_EQ(theme.colors(), dark.lerp(&light, 0.5).colors());

    animation.setCurrentTime(ThemeController::kSwitchDurationMs);
    EXPECT_EQ(theme.colors(), FynorColors::light());
    EXPECT_EQ(theme.appBackground(), FynorColors::light().appBackground);
}

TEST(ThemeController, ReachesTheTargetInRealTime) {
    ThemeController theme;
    Emissions colorsChanged(theme, &ThemeController::colorsChanged);
    QElapsedTimer clock;
    clock.start();
    theme.setDark(false);
    // Generous bound: only "soon after 200 ms" matters, not the exact frame.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (theme.colors() == FynorColors::light() || clock.elapsed() > 3000)
            loop.quit();
    });
    poll.start(5);
    loop.exec();
    EXPECT_EQ(theme.colors(), FynorColors::light());
    // The 20 ms of slack allow for timers that fire a little early.
    EXPECT_GE(clock.elapsed(), ThemeController::kSwitchDurationMs - 20);
    EXPECT_GT(colorsChanged.count, 1);
}

TEST(ThemeController, FlipDuringSwitchStartsFromWhatIsShown) {
    ThemeController theme;
    theme.setDark(false);
    QVariantAnimation &animation = switchAnimation(theme);
    animation.pause();
    animation.setCurrentTime(100);
    const FynorColors shown = theme.colors();

    theme.setDark(true);
    // The second setDark() sets the animation running again, so it has to be paused anew. It
    // starts from the half-mixed palette, not the light one, so the colours do not jump.
    animation.pause();
    EXPECT_EQ(theme.colors(), shown);
    animation.setCurrentTime(100);
    const FynorTheme from(shown);
    const FynorTheme dark(FynorColors::dark());
    EXPECT_EQ(theme.colors(), from.lerp(&dark, 0.5).colors());
    animation.setCurrentTime(ThemeController::kSwitchDurationMs);
    EXPECT_EQ(theme.colors(), FynorColors::dark());
}

TEST(ThemeController, SettingTheSameModeDoesNothing) {
    ThemeController theme;
    Emissions darkChanged(theme, &ThemeController::darkChanged);
    Emissions colorsChanged(theme, &ThemeController::colorsChanged);
    theme.setDark(true);
    EXPECT_EQ(darkChanged.count, 0);
    EXPECT_EQ(colorsChanged.count, 0);
}

TEST(ThemeController, Fonts) {
    ThemeController theme;
    const QFont sans = theme.sans(15, 600);
    EXPECT_EQ(sans.families(), QStringList({"Inter", "system-ui", "sans-serif"}));
    EXPECT_EQ(sans.pixelSize(), 15);
    EXPECT_EQ(sans.weight(), QFont::DemiBold);
    const QFont mono = theme.mono(12, 400, 0.6);
    EXPECT_EQ(mono.families(), QStringList({"JetBrains Mono", "Menlo", "Consolas", "Courier New", "monospace"}));
    EXPECT_NEAR(mono.letterSpacing(), 0.6, 1.0 / 64);
    // Line height is size times ratio, in pixels: 12 * 16 / 12 = 16, 14 * 20 / 14 = 20, and 13
    // gives about 18.57. A given ratio of 1.0 keeps 10 at 10.
    EXPECT_DOUBLE_EQ(theme.sansLineHeight(12), 16);
    EXPECT_DOUBLE_EQ(theme.sansLineHeight(14), 20);
    EXPECT_DOUBLE_EQ(theme.sansLineHeight(13), 13 * 20.0 / 14.0);
    EXPECT_DOUBLE_EQ(theme.sansLineHeight(10, 1.0), 10);
}

} // namespace
} // namespace ostrel
