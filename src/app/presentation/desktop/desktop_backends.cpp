/*
 * Fills the bundle with the Qt window, tray, launcher, quit and console versions of each service.
 * Window and tray are factories that run only when called, while the launcher badge is made at
 * once. A factory returns null where its service cannot be had, and DesktopIntegration then does
 * without it.
 */
#include "presentation/desktop/desktop_backends.h"

#include "presentation/desktop/qt_tray_control.h"
#include "presentation/desktop/qt_window_control.h"
#include "presentation/desktop/tray_icon_art.h"
#include "presentation/desktop/unity_launcher_badge.h"

#include <QCoreApplication>
#include <QTextStream>

namespace ostrel {

DesktopBackends DesktopBackends::platform() {
    DesktopBackends backends;
    backends.window = [](QWindow *window) -> std::unique_ptr<WindowControl> {
        if (window == nullptr)
            return nullptr;
        return std::make_unique<QtWindowControl>(window);
    };
    backends.tray = []() -> std::unique_ptr<TrayControl> {
        if (!QtTrayControl::available())
            return nullptr;
        return std::make_unique<QtTrayControl>(kTrayIconPath);
    };
    backends.launcher = std::make_unique<UnityLauncherBadge>();
    backends.endProgram = [] { QCoreApplication::quit(); };
    backends.log = [](const QString &line) { QTextStream(stdout) << line << Qt::endl; };
    return backends;
}

} // namespace ostrel
