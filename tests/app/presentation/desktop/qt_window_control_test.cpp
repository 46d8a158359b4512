#include "presentation/desktop/desktop_integration.h"

#include "desktop_fakes.h"

#include <QGuiApplication>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::DesktopRecord;
using testing::fakeBackends;

// A real QML window behind DesktopIntegration, with a fake tray, launcher and
// program end.
struct RealWindowDesktop {
    explicit RealWindowDesktop(bool trayExists) {
        record.trayExists = trayExists;
        DesktopBackends backends = fakeBackends(record);
        backends.window = DesktopBackends::platform().window;
        integration = std::make_unique<DesktopIntegration>(std::move(backends), QStringLiteral("ostrel.chat"));
        window.resize(320, 240);
        window.show();
        integration->init(&window);
    }

    DesktopRecord record;
    QQuickWindow window;
    std::unique_ptr<DesktopIntegration> integration;
};

TEST(QtWindowControl, ClosingTheWindowHidesItAndShowingBringsItBack) {
    RealWindowDesktop desktop(true);
    EXPECT_FALSE(desktop.window.close());
    EXPECT_FALSE(desktop.window.isVisible());
    EXPECT_NE(desktop.window.handle(), nullptr); // hidden, not destroyed
    EXPECT_FALSE(desktop.integration->isWindowFocused());
    EXPECT_EQ(desktop.record.programEnds, 0);
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    desktop.window.setWindowStates(Qt::WindowMinimized);
    desktop.integration->showWindow();
    EXPECT_TRUE(desktop.window.isVisible());
    EXPECT_FALSE(desktop.window.windowStates() & Qt::WindowMinimized);
}

TEST(QtWindowControl, WithoutATrayClosingTheWindowEndsTheProgram) {
    RealWindowDesktop desktop(false);
    EXPECT_TRUE(desktop.window.close());
    EXPECT_FALSE(desktop.window.isVisible());
    EXPECT_EQ(desktop.record.programEnds, 1);
}

TEST(QtWindowControl, QuitClosesTheWindowOnce) {
    RealWindowDesktop desktop(true);
    desktop.integration->quit();
    desktop.integration->quit();
    EXPECT_FALSE(desktop.window.isVisible());
    EXPECT_EQ(desktop.window.handle(), nullptr);
    EXPECT_EQ(desktop.record.programEnds, 1);
    EXPECT_EQ(desktop.record.trayDestroys, 1);
}

TEST(QtWindowControl, AWindowGoneIsAnUnknownFocus) {
    DesktopRecord record;
    DesktopBackends backends = fakeBackends(record);
    backends.window = DesktopBackends::platform().window;
    DesktopIntegration integration(std::move(backends), QStringLiteral("ostrel.chat"));
    {
        QQuickWindow window;
        integration.init(&window);
    }
    EXPECT_TRUE(integration.isWindowFocused());
    integration.showWindow(); // nothing to show, no crash
}

} // namespace
} // namespace ostrel
