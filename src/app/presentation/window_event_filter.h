#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace ostrel {

// Installs an object's event filter on one window at a time and removes it
// again when the window changes or this goes away.
class WindowEventFilter {
public:
    explicit WindowEventFilter(QObject *filter) : filter_(filter) {}
    ~WindowEventFilter() { setWindow(nullptr); }

    WindowEventFilter(const WindowEventFilter &) = delete;
    WindowEventFilter &operator=(const WindowEventFilter &) = delete;

    QWindow *window() const { return window_; }
    // False when it already watched that window.
    bool setWindow(QWindow *window) {
        if (window == window_)
            return false;
        if (window_)
            window_->removeEventFilter(filter_);
        window_ = window;
        if (window_)
            window_->installEventFilter(filter_);
        return true;
    }

private:
    QObject *filter_;
    QPointer<QWindow> window_;
};

} // namespace ostrel
