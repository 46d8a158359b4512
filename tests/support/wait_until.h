#pragma once

#include "run_task.h"

#include "vexal/async/completion.h"

#include <QTimer>

#include <chrono>
#include <functional>

namespace ostrel::testing {

// Lets the event loop run until `condition` holds; throws TaskTimeout after `limit`.
inline void waitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    runTask(
        [](std::function<bool()> condition) -> QCoro::Task<void> {
            while (!condition()) {
                vexal::Completion<bool> tick;
                QTimer::singleShot(2, [tick]() mutable { tick.complete(true); });
                co_await tick;
            }
        }(condition),
        limit);
}

// Lets the event loop run for a while.
inline void runFor(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    waitUntil([until] { return std::chrono::steady_clock::now() >= until; }, duration + std::chrono::seconds(5));
}

} // namespace ostrel::testing
