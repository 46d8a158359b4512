#pragma once

#include "run_task.h"

#include "vexal/async/completion.h"

#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel::testing {

// Lets the event loop run until `condition` holds; throws TaskTimeout after `limit`.
inline void waitUntil(const std::function<bool()> &condition,
                      std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // After a time-out the polling coroutine is still suspended on its next
    // tick; it must not call a condition whose captures are gone by then.
    const auto abandoned = std::make_shared<bool>(false);
    try {
        runTask(
            [](std::function<bool()> condition, std::shared_ptr<bool> abandoned) -> QCoro::Task<void> {
                while (!*abandoned && !condition()) {
                    vexal::Completion<bool> tick;
                    QTimer::singleShot(2, [tick]() mutable { tick.complete(true); });
                    co_await tick;
                }
            }(condition, abandoned),
            limit);
    } catch (...) {
        *abandoned = true;
        throw;
    }
}

// Lets the event loop run for a while.
inline void runFor(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    waitUntil([until] { return std::chrono::steady_clock::now() >= until; }, duration + std::chrono::seconds(5));
}

} // namespace ostrel::testing
