#pragma once

#include "presentation/desktop/desktop_backends.h"
#include "presentation/window_focus.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>

class QWindow;

namespace ostrel {

// Makes the app behave like a resident desktop messenger: closing the main
// window only hides it while the tray icon can bring it back, the tray menu
// shows the window or quits, and the unread count appears on the tray icon
// and on the launcher entry. It also answers whether the window is visible
// and focused, which decides whether an incoming message is notified.
//
// Use: construct once, after the QApplication (the tray menu is a widget),
// and keep it until the program ends; call init(window) once the QML main
// window exists; feed setUnreadCount with the sum of the conversations'
// unread counts; hand it to the chat controller as its WindowFocus.
//
// Where the desktop has no tray (no StatusNotifierItem host), a hidden window
// could never be brought back, so closing the window quits instead.
class DesktopIntegration final : public QObject, public WindowFocus {
    Q_OBJECT

public:
    static constexpr int kMaxShownCount = 99;

    // The desktop this process runs on, with the build's web name as tooltip.
    explicit DesktopIntegration(QObject *parent = nullptr);
    DesktopIntegration(DesktopBackends backends, QString webName, QObject *parent = nullptr);
    ~DesktopIntegration() override;

    // Once; later calls do nothing. Takes over the window's close requests and
    // sets up the tray. `window` must outlive this object or be closed by it.
    void init(QWindow *window);
    // Shows, restores and focuses the window; nothing before init.
    void showWindow();
    // False while the window is hidden or minimised; true when the desktop
    // cannot tell.
    bool isWindowFocused() const;
    // Shows `count` clamped to 0..99 on the tray icon and the launcher entry;
    // nothing before init. Only a changed value reaches the desktop.
    void setUnreadCount(qint64 count);
    // The tray's "Quit Ostrel": removes the tray icon, closes the window and
    // ends the program. Only the first call acts.
    void quit();

    QCoro::Task<std::optional<bool>> isVisibleAndFocused() override;

    bool initialised() const { return initialised_; }
    bool quitting() const { return quitting_; }
    int lastBadge() const { return lastBadge_; }
    // Whether closing the window only hides it.
    bool preventsClose() const { return preventClose_; }

    static int clampCount(qint64 count);
    static QString trayToolTip(const QString &webName, int count);
    static QList<TrayMenuItem> trayMenu();

private:
    bool _onWindowClose();
    bool _setUpTray();
    void _onTrayItem(const QString &key);
    void _log(const QString &line) const;

    DesktopBackends backends_;
    QString webName_;
    std::unique_ptr<WindowControl> window_;
    std::unique_ptr<TrayControl> tray_;
    bool initialised_ = false;
    bool quitting_ = false;
    bool preventClose_ = false;
    int lastBadge_ = 0;
};

} // namespace ostrel
