/*
 * Reduces the three-way focus answer to a plain bool: a definite answer passes through, while a
 * null query, an exception or no answer gives true.
 */
#include "presentation/window_focus.h"

namespace ostrel {

QCoro::Task<std::optional<bool>> UnknownWindowFocus::isVisibleAndFocused() {
    co_return std::nullopt;
}

QCoro::Task<bool> isWindowFocused(WindowFocus *focus) {
    if (focus == nullptr)
        co_return true;
    std::optional<bool> answer;
    try {
        answer = co_await focus->isVisibleAndFocused();
    } catch (...) {
        co_return true;
    }
    co_return answer.value_or(true);
}

} // namespace ostrel
