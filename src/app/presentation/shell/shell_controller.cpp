/*
 * Holds the current section and the window width, and signals only real changes of either.
 */
#include "presentation/shell/shell_controller.h"

namespace ostrel {

ShellController::ShellController(QObject *parent) : QObject(parent) {}

void ShellController::setWidth(qreal width) {
    if (width == width_)
        return;
    // Taken before the width changes: 590 to 610 crosses 600 and signals desktopChanged, 610 to
    // 700 doesn't.
    const bool wasDesktop = desktop();
    width_ = width;
    Q_EMIT widthChanged();
    if (desktop() != wasDesktop)
        Q_EMIT desktopChanged();
}

void ShellController::go(ShellView view) {
    if (view == view_)
        return;
    view_ = view;
    Q_EMIT sectionChanged();
}

void ShellController::go(const QString &key) {
    if (const RailItem *item = railItemByKey(key))
        go(item->view);
}

} // namespace ostrel
