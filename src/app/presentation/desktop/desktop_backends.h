#pragma once

#include "presentation/desktop/launcher_badge.h"
#include "presentation/desktop/tray_control.h"
#include "presentation/desktop/window_control.h"

#include <QString>

#include <functional>
#include <memory>

class QWindow;

namespace ostrel {

// The desktop facilities DesktopIntegration drives, handed over as one bundle
// so its decisions can be tested with fakes.
struct DesktopBackends {
    // Makes the control of `window`; null when it cannot be driven.
    std::function<std::unique_ptr<WindowControl>(QWindow *window)> window;
    // Makes the tray icon; null when the desktop has no tray.
    std::function<std::unique_ptr<TrayControl>()> tray;
    // May be null: no launcher count then.
    std::unique_ptr<LauncherBadge> launcher;
    // Leaves the event loop, which ends the program.
    std::function<void()> endProgram;
    // Writes one console line.
    std::function<void(const QString &line)> log;

    // This desktop: the QWindow itself, a QSystemTrayIcon where a tray host
    // exists, the Unity launcher entry on the session bus, the application's
    // event loop and standard output. Needs a QApplication.
    static DesktopBackends platform();
};

} // namespace ostrel
