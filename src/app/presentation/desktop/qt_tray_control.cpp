#include "presentation/desktop/qt_tray_control.h"

#include "presentation/desktop/tray_icon_art.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include <utility>

namespace ostrel {

QtTrayControl::QtTrayControl(QString iconPath)
    : iconPath_(std::move(iconPath)), icon_(std::make_unique<QSystemTrayIcon>()) {
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A plain click shows the window; the context click opens the menu.
        if ((reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) && listener_.activated)
            listener_.activated();
    });
}

QtTrayControl::~QtTrayControl() {
    if (icon_)
        icon_->hide();
}

bool QtTrayControl::available() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool QtTrayControl::setIcon() {
    base_ = trayIcon(iconPath_);
    if (base_.isNull())
        return false;
    icon_->setIcon(base_);
    icon_->show();
    return true;
}

void QtTrayControl::setListener(TrayListener listener) {
    listener_ = std::move(listener);
}

bool QtTrayControl::setToolTip(const QString &text) {
    icon_->setToolTip(text);
    return true;
}

bool QtTrayControl::setMenu(const QList<TrayMenuItem> &items) {
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuItem &item : items) {
        if (item.type == TrayMenuItem::Type::separator) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(item.label);
        action->setObjectName(item.key);
        connect(action, &QAction::triggered, this, [this, key = item.key] {
            if (listener_.itemChosen)
                listener_.itemChosen(key);
        });
    }
    icon_->setContextMenu(menu.get());
    menu_ = std::move(menu);
    return true;
}

void QtTrayControl::setCount(int count) {
    if (base_.isNull())
        return;
    icon_->setIcon(trayIconWithCount(base_, count));
}

void QtTrayControl::destroy() {
    icon_->hide();
}

} // namespace ostrel
