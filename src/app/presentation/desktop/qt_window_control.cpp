#include "presentation/desktop/qt_window_control.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include <utility>

namespace ostrel {

QtWindowControl::QtWindowControl(QWindow *window) : window_(window) {}

QtWindowControl::~QtWindowControl() {
    if (window_)
        window_->removeEventFilter(this);
}

void QtWindowControl::watchClose(CloseHandler handler) {
    onClose_ = std::move(handler);
    if (!window_)
        return;
    // A hidden window is not the last one closed; the close handler decides
    // when the program ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window_->installEventFilter(this);
}

bool QtWindowControl::eventFilter(QObject *watched, QEvent *event) {
    if (watched != window_ || event->type() != QEvent::Close || !onClose_)
        return false;
    if (onClose_())
        return false; // closes as usual
    event->ignore();
    return true;
}

void QtWindowControl::show() {
    if (!window_)
        return;
    // setVisible keeps a maximised or full-screen state that show() would reset.
    window_->setWindowStates(window_->windowStates() & ~Qt::WindowMinimized);
    window_->setVisible(true);
    window_->raise();
    window_->requestActivate();
}

void QtWindowControl::hide() {
    if (window_)
        window_->hide();
}

void QtWindowControl::close() {
    if (window_)
        window_->close();
}

std::optional<bool> QtWindowControl::isVisible() const {
    if (!window_)
        return std::nullopt;
    return window_->isVisible() && !(window_->windowStates() & Qt::WindowMinimized);
}

std::optional<bool> QtWindowControl::isFocused() const {
    if (!window_)
        return std::nullopt;
    return window_->isActive();
}

} // namespace ostrel
