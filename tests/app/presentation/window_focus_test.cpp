/*
 * Checks how the answer of a window focus query becomes a plain yes or no. ScriptedWindowFocus
 * gives one scripted answer, isWindowFocused() awaits it, and runTask() drives the coroutine with
 * a limit of one second. Anything but a clear false counts as focused: an unknown state, an
 * exception or no query object at all.
 */
#include "presentation/window_focus.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

enum class Answer { focused, unfocused, unknown, failure };

class ScriptedWindowFocus final : public WindowFocus {
public:
    explicit ScriptedWindowFocus(Answer answer) : answer_(answer) {}
    QCoro::Task<std::optional<bool>> isVisibleAndFocused() override {
        switch (answer_) {
        case Answer::focused: co_return true;
        case Answer::unfocused: co_return false;
        case Answer::unknown: co_return std::nullopt;
        // Thrown inside a coroutine, the exception surfaces where the task is awaited, so
        // isWindowFocused() has to catch it.
        case Answer::failure: throw std::runtime_error("window manager went away");
        }
        co_return std::nullopt;
    }

private:
    Answer answer_;
};

TEST(WindowFocus, OnlyAClearNoCountsAsUnfocused) {
    const std::vector<std::pair<Answer, bool>> cases = {
        {Answer::focused, true},
        {Answer::unfocused, false},
        {Answer::unknown, true},
        {Answer::failure, true},
    };
    for (const auto &[answer, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(answer));
        ScriptedWindowFocus focus(answer);
        EXPECT_EQ(testing::runTask(isWindowFocused(&focus), 1s), expected);
    }
    EXPECT_TRUE(testing::runTask(isWindowFocused(nullptr), 1s));
    UnknownWindowFocus headless;
    EXPECT_TRUE(testing::runTask(isWindowFocused(&headless), 1s));
}

} // namespace
} // namespace ostrel
