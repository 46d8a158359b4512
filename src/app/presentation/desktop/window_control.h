#pragma once

#include <functional>
#include <optional>

namespace ostrel {

// The app's main window as the desktop integration drives it. The Qt
// implementation is QtWindowControl; tests use a fake.
class WindowControl {
public:
    // Asked when the window is about to close (the close button, the window
    // manager, or close()); answers whether it may close.
    using CloseHandler = std::function<bool()>;

    virtual ~WindowControl() = default;

    // Starts routing the window's close requests to `handler`.
    virtual void watchClose(CloseHandler handler) = 0;
    // Shows the window, restores it when minimised, raises and activates it.
    virtual void show() = 0;
    virtual void hide() = 0;
    // Closes the window for good (its close request still goes to the handler).
    virtual void close() = 0;
    // None when the window cannot be asked (for example it is gone).
    virtual std::optional<bool> isVisible() const = 0;
    // Whether the window has the keyboard focus; none when it cannot be asked.
    virtual std::optional<bool> isFocused() const = 0;
};

} // namespace ostrel
