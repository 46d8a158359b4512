#pragma once

#include <QCoro/QCoroTask>

#include <optional>

namespace ostrel {

// The desktop's answer to "is the app window visible and focused?", which
// decides whether an incoming message needs a local notification.
class WindowFocus {
public:
    virtual ~WindowFocus() = default;
    // None when the desktop cannot tell.
    virtual QCoro::Task<std::optional<bool>> isVisibleAndFocused() = 0;
};

// For a client without a window (headless runs, tests): never knows.
class UnknownWindowFocus final : public WindowFocus {
public:
    QCoro::Task<std::optional<bool>> isVisibleAndFocused() override;
};

// The focus as the chat controller reads it: a missing query, a failing one
// or one without an answer count as focused, so no notification is shown for
// the open conversation when in doubt.
QCoro::Task<bool> isWindowFocused(WindowFocus *focus);

} // namespace ostrel
