#pragma once

#include "presentation/desktop/desktop_backends.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ostrel::testing {

// What the fake desktop saw, shared by the fakes handed to DesktopIntegration.
struct DesktopRecord {
    // Window.
    bool windowFails = false;
    int windowsMade = 0;
    WindowControl::CloseHandler onClose;
    bool visible = true;
    bool failVisibleQuery = false;
    std::optional<bool> focused = true;
    int shows = 0;
    int hides = 0;
    int closes = 0;
    bool closed = false;

    // Tray.
    bool trayExists = true;
    bool failIcon = false;
    bool failToolTip = false;
    int traysMade = 0;
    int iconsSet = 0;
    TrayListener trayListener;
    QStringList toolTips;
    QList<TrayMenuItem> menu;
    int menusSet = 0;
    QList<int> trayCounts;
    int trayDestroys = 0;

    // Launcher and program.
    QList<qint64> launcherCounts;
    int programEnds = 0;
    QStringList log;

    // The user closes the window: true when it closed.
    bool userCloses() {
        if (onClose && !onClose())
            return false;
        closed = true;
        visible = false;
        return true;
    }
};

class FakeWindow final : public WindowControl {
public:
    explicit FakeWindow(DesktopRecord &record) : record_(record) {}
    void watchClose(CloseHandler handler) override { record_.onClose = std::move(handler); }
    void show() override {
        ++record_.shows;
        record_.visible = true;
    }
    void hide() override {
        ++record_.hides;
        record_.visible = false;
    }
    void close() override {
        ++record_.closes;
        record_.userCloses();
    }
    std::optional<bool> isVisible() const override {
        if (record_.failVisibleQuery)
            return std::nullopt;
        return record_.visible;
    }
    std::optional<bool> isFocused() const override { return record_.focused; }

private:
    DesktopRecord &record_;
};

class FakeTray final : public TrayControl {
public:
    explicit FakeTray(DesktopRecord &record) : record_(record) {}
    bool setIcon() override {
        ++record_.iconsSet;
        return !record_.failIcon;
    }
    void setListener(TrayListener listener) override { record_.trayListener = std::move(listener); }
    bool setToolTip(const QString &text) override {
        if (record_.failToolTip)
            return false;
        record_.toolTips << text;
        return true;
    }
    bool setMenu(const QList<TrayMenuItem> &items) override {
        ++record_.menusSet;
        record_.menu = items;
        return true;
    }
    void setCount(int count) override { record_.trayCounts << count; }
    void destroy() override { ++record_.trayDestroys; }

private:
    DesktopRecord &record_;
};

class FakeLauncher final : public LauncherBadge {
public:
    explicit FakeLauncher(DesktopRecord &record) : record_(record) {}
    bool setCount(qint64 count) override {
        record_.launcherCounts << count;
        return true;
    }

private:
    DesktopRecord &record_;
};

// Backends that report into `record`.
inline DesktopBackends fakeBackends(DesktopRecord &record) {
    DesktopBackends backends;
    backends.window = [&record](QWindow *) -> std::unique_ptr<WindowControl> {
        if (record.windowFails)
            return nullptr;
        ++record.windowsMade;
        return std::make_unique<FakeWindow>(record);
    };
    backends.tray = [&record]() -> std::unique_ptr<TrayControl> {
        if (!record.trayExists)
            return nullptr;
        ++record.traysMade;
        return std::make_unique<FakeTray>(record);
    };
    backends.launcher = std::make_unique<FakeLauncher>(record);
    backends.endProgram = [&record] { ++record.programEnds; };
    backends.log = [&record](const QString &line) { record.log << line; };
    return backends;
}

} // namespace ostrel::testing
