#include "presentation/desktop/desktop_integration.h"

#include "desktop_fakes.h"
#include "run_task.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::DesktopRecord;
using testing::fakeBackends;

const QString kWebName = QStringLiteral("ostrel.chat");

struct Desktop {
    DesktopRecord record;
    DesktopIntegration integration{fakeBackends(record), kWebName};

    Desktop &initialised() {
        integration.init(nullptr);
        return *this;
    }
};

TEST(DesktopIntegration, UnreadCountsReachTheDesktopClampedAndOnlyWhenChanged) {
    struct Case {
        const char *name;
        std::vector<qint64> counts;
        QList<qint64> shown;
    };
    const std::vector<Case> cases = {
        {"above 99 shows 99", {150}, {99}},
        {"negative shows nothing", {-5}, {}},
        {"zero at start shows nothing", {0}, {}},
        {"same count twice once", {3, 3}, {3}},
        {"back to zero", {3, 0}, {3, 0}},
        {"negative after a count clears it", {3, -1}, {3, 0}},
        {"150 after 99 is no change", {99, 150}, {99}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop;
        desktop.initialised();
        for (qint64 count : c.counts)
            desktop.integration.setUnreadCount(count);
        EXPECT_EQ(desktop.record.launcherCounts, c.shown);
        QList<int> trayCounts;
        for (qint64 count : c.shown)
            trayCounts << static_cast<int>(count);
        EXPECT_EQ(desktop.record.trayCounts, trayCounts);
    }
}

TEST(DesktopIntegration, TheTrayTooltipCarriesTheCount) {
    Desktop desktop;
    desktop.initialised();
    desktop.integration.setUnreadCount(3);
    desktop.integration.setUnreadCount(0);
    EXPECT_EQ(desktop.record.toolTips,
              QStringList({kWebName, QStringLiteral("ostrel.chat — 3 unread"), kWebName}));
}

TEST(DesktopIntegration, CountsBeforeInitAreNotShown) {
    Desktop desktop;
    desktop.integration.setUnreadCount(4);
    EXPECT_TRUE(desktop.record.launcherCounts.isEmpty());
    desktop.initialised();
    desktop.integration.setUnreadCount(4);
    EXPECT_EQ(desktop.record.launcherCounts, QList<qint64>({4}));
}

TEST(DesktopIntegration, InitSetsUpTheWindowAndTheTrayOnce) {
    Desktop desktop;
    desktop.initialised();
    desktop.integration.init(nullptr);
    EXPECT_EQ(desktop.record.windowsMade, 1);
    EXPECT_EQ(desktop.record.traysMade, 1);
    EXPECT_EQ(desktop.record.menusSet, 1);
    const QList<TrayMenuItem> menu = {
        {QStringLiteral("show"), TrayMenuItem::Type::normal, QStringLiteral("Show Ostrel")},
        {QString(), TrayMenuItem::Type::separator, QString()},
        {QStringLiteral("quit"), TrayMenuItem::Type::normal, QStringLiteral("Quit Ostrel")},
    };
    EXPECT_EQ(desktop.record.menu, menu);
    EXPECT_TRUE(desktop.record.log.isEmpty());
}

TEST(DesktopIntegration, ClosingTheWindowHidesItWhileATrayExists) {
    Desktop desktop;
    desktop.initialised();
    EXPECT_FALSE(desktop.record.userCloses());
    EXPECT_EQ(desktop.record.hides, 1);
    EXPECT_FALSE(desktop.integration.isWindowFocused());
    EXPECT_EQ(desktop.record.programEnds, 0);
    EXPECT_FALSE(desktop.integration.quitting());

    // The tray brings it back, from its menu or a click on the icon.
    desktop.record.trayListener.itemChosen(QStringLiteral("show"));
    EXPECT_EQ(desktop.record.shows, 1);
    EXPECT_TRUE(desktop.integration.isWindowFocused());
    desktop.record.userCloses();
    desktop.record.trayListener.activated();
    EXPECT_EQ(desktop.record.shows, 2);
}

TEST(DesktopIntegration, ClosingTheWindowQuitsWhereNothingCouldBringItBack) {
    struct Case {
        const char *name;
        bool trayExists;
        bool failIcon;
        QStringList log;
    };
    const std::vector<Case> cases = {
        {"no tray on this desktop", false, false, {QStringLiteral("[desktop] no tray: closing the window quits")}},
        {"the tray icon cannot be set", true, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop;
        desktop.record.trayExists = c.trayExists;
        desktop.record.failIcon = c.failIcon;
        desktop.initialised();
        EXPECT_EQ(desktop.record.log, c.log);
        EXPECT_FALSE(desktop.integration.preventsClose());
        EXPECT_EQ(desktop.record.menusSet, 0);

        EXPECT_TRUE(desktop.record.userCloses());
        EXPECT_EQ(desktop.record.hides, 0);
        EXPECT_EQ(desktop.record.programEnds, 1);
        EXPECT_TRUE(desktop.integration.quitting());
    }
}

TEST(DesktopIntegration, ATrayWithoutTooltipOrMenuStillKeepsTheAppResident) {
    Desktop desktop;
    desktop.record.failToolTip = true;
    desktop.initialised();
    EXPECT_EQ(desktop.record.log, QStringList({QStringLiteral("[desktop] tray init failed")}));
    EXPECT_EQ(desktop.record.menusSet, 0);
    EXPECT_FALSE(desktop.record.userCloses());
    EXPECT_EQ(desktop.record.programEnds, 0);
}

TEST(DesktopIntegration, WithoutAWindowThereIsNoCloseHandlingNorTray) {
    Desktop desktop;
    desktop.record.windowFails = true;
    desktop.initialised();
    EXPECT_EQ(desktop.record.traysMade, 0);
    EXPECT_FALSE(desktop.integration.preventsClose());
    EXPECT_TRUE(desktop.integration.isWindowFocused());
    EXPECT_EQ(testing::runTask(desktop.integration.isVisibleAndFocused(), 1s), std::nullopt);
    desktop.integration.showWindow();
    desktop.integration.setUnreadCount(2);
    EXPECT_EQ(desktop.record.launcherCounts, QList<qint64>({2}));
    EXPECT_TRUE(desktop.record.log.isEmpty());
}

TEST(DesktopIntegration, QuitFromTheTrayQuitsOnce) {
    Desktop desktop;
    desktop.initialised();
    desktop.record.trayListener.itemChosen(QStringLiteral("quit"));
    desktop.record.trayListener.itemChosen(QStringLiteral("quit"));
    EXPECT_EQ(desktop.record.trayDestroys, 1);
    EXPECT_EQ(desktop.record.closes, 1);
    EXPECT_TRUE(desktop.record.closed); // the close request was let through
    EXPECT_EQ(desktop.record.programEnds, 1);
    EXPECT_FALSE(desktop.integration.preventsClose());

    // The ending app no longer touches the tray.
    desktop.integration.setUnreadCount(5);
    EXPECT_TRUE(desktop.record.trayCounts.isEmpty());
}

TEST(DesktopIntegration, FocusIsFalseOnlyWhenTheDesktopSaysSo) {
    struct Case {
        const char *name;
        bool visible;
        bool failVisibleQuery;
        std::optional<bool> focused;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"visible and focused", true, false, true, true},
        {"visible, another window focused", true, false, false, false},
        {"hidden", false, false, true, false},
        {"hidden, focus unknown", false, false, std::nullopt, false},
        {"visible, focus unknown", true, false, std::nullopt, true},
        {"visibility unknown", true, true, false, true},
        {"nothing known", true, true, std::nullopt, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desktop desktop;
        desktop.initialised();
        desktop.record.visible = c.visible;
        desktop.record.failVisibleQuery = c.failVisibleQuery;
        desktop.record.focused = c.focused;
        EXPECT_EQ(desktop.integration.isWindowFocused(), c.expected);
        EXPECT_EQ(testing::runTask(desktop.integration.isVisibleAndFocused(), 1s), std::optional<bool>(c.expected));
    }
}

} // namespace
} // namespace ostrel
