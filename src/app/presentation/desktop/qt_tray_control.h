#pragma once

#include "presentation/desktop/tray_control.h"

#include <QIcon>
#include <QObject>

#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace ostrel {

// TrayControl over QSystemTrayIcon, which Qt shows through the
// StatusNotifierItem D-Bus protocol where the desktop offers it (and as an
// XEmbed icon on older X11 trays). Needs a QApplication for its menu.
class QtTrayControl final : public QObject, public TrayControl {
    Q_OBJECT

public:
    // `iconPath` names the tray picture (a resource path).
    explicit QtTrayControl(QString iconPath);
    ~QtTrayControl() override;

    // Whether the desktop has a tray to show an icon in.
    static bool available();

    bool setIcon() override;
    void setListener(TrayListener listener) override;
    bool setToolTip(const QString &text) override;
    bool setMenu(const QList<TrayMenuItem> &items) override;
    void setCount(int count) override;
    void destroy() override;

    // For tests and diagnostics.
    QSystemTrayIcon *systemTrayIcon() const { return icon_.get(); }
    QMenu *menu() const { return menu_.get(); }

private:
    QString iconPath_;
    QIcon base_;
    TrayListener listener_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    // Not owned by the tray icon: it only shows it.
    std::unique_ptr<QMenu> menu_;
};

} // namespace ostrel
