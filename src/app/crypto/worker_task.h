#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace ostrel {

// What a job on a worker thread produced: its value or what it threw.
// QtConcurrent would wrap foreign exceptions; this carries them out as they are.
template <typename T> struct WorkerOutcome {
    std::optional<T> value;
    std::exception_ptr error;

    // The value, or rethrows the job's exception (on the awaiting thread).
    T take() {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

// Starts `work` on Qt's thread pool. Await the future (QCoro/QCoroFuture) from
// the event loop and take() its outcome:
//
//     auto job = startOnWorker([key] { return slowCall(key); });
//     const auto result = (co_await job).take();
//
// The job is kept in a named variable on purpose: GCC 12 mishandles
// temporaries inside co_await expressions. `work` must capture only values it
// may use from another thread.
template <typename Work> auto startOnWorker(Work work) -> QFuture<WorkerOutcome<std::invoke_result_t<Work>>> {
    using Result = std::invoke_result_t<Work>;
    return QtConcurrent::run([work = std::move(work)]() mutable {
        WorkerOutcome<Result> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
}

} // namespace ostrel
