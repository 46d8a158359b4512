#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace ostrel::testing {

// Thrown when a task does not finish within its time limit.
class TaskTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

template <typename T> struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop;
};

template <> struct TaskOutcome<void> {
    std::exception_ptr error;
    bool done = false;
    QPointer<QEventLoop> loop;
};

// Shares its outcome by pointer: after a time-out the task may still finish
// later, when the caller's frame is long gone.
template <typename T>
QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

} // namespace detail

// Runs a task to completion on a local event loop and returns its result, or
// rethrows its exception. Throws TaskTimeout when `limit` passes first.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto outcome = std::make_shared<detail::TaskOutcome<T>>();
    QEventLoop loop;
    outcome->loop = &loop;
    auto driver = detail::driveTask(std::move(task), outcome);
    if (!outcome->done) {
        // A timer of this frame's own: it is gone when the call returns. A
        // single-shot timer tied to the loop would only be deleted later, and
        // thousands of short calls would leave the event loop a long list of
        // pending timers to search.
        QTimer limitTimer;
        limitTimer.setSingleShot(true);
        QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        limitTimer.start(limit);
        loop.exec();
    }
    outcome->loop = nullptr;
    if (!outcome->done)
        throw TaskTimeout("task did not finish within " + std::to_string(limit.count()) + " ms");
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

} // namespace ostrel::testing
