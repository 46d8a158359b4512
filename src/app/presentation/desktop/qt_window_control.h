#pragma once

#include "presentation/desktop/window_control.h"

#include <QObject>
#include <QPointer>

class QWindow;

namespace ostrel {

// WindowControl over a QWindow (the QML main window). Close requests are
// caught by an event filter, before a QQuickWindow's own closing handling.
// The program then no longer ends by itself with its last window: whoever
// answers the close requests ends it.
class QtWindowControl final : public QObject, public WindowControl {
    Q_OBJECT

public:
    explicit QtWindowControl(QWindow *window);
    ~QtWindowControl() override;

    void watchClose(CloseHandler handler) override;
    void show() override;
    void hide() override;
    void close() override;
    std::optional<bool> isVisible() const override;
    std::optional<bool> isFocused() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> window_;
    CloseHandler onClose_;
};

} // namespace ostrel
