#pragma once

#include "vexal/async/completion.h"
#include "vexal/database/sqlite_connection.h"

#include <QObject>
#include <QThread>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vexal {

// A thread of its own for one SQLite connection. Jobs run there one at a
// time, in the order they were given; their outcome is handed back on the
// thread that created this object. Destruction waits for the running job.
class DatabaseThread {
public:
    using ConnectionSlot = std::unique_ptr<SqliteConnection>;

    DatabaseThread();
    ~DatabaseThread();
    DatabaseThread(const DatabaseThread &) = delete;
    DatabaseThread &operator=(const DatabaseThread &) = delete;

    // Runs `job(connection slot)` on the database thread; `done` gets its
    // value or its exception on the creating thread. `done` is dropped when
    // this object goes away first.
    template <typename T>
    void post(std::function<T(ConnectionSlot &)> job, std::function<void(std::optional<T>, std::exception_ptr)> done) {
        QObject *home = &home_;
        ConnectionSlot *slot = &connection_;
        QMetaObject::invokeMethod(
            worker_.get(),
            [job = std::move(job), done = std::move(done), home, slot]() mutable {
                std::optional<T> value;
                std::exception_ptr error;
                try {
                    value.emplace(job(*slot));
                } catch (...) {
                    error = std::current_exception();
                }
                QMetaObject::invokeMethod(
                    home,
                    [done = std::move(done), value = std::move(value), error]() mutable {
                        done(std::move(value), error);
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    }

    // As post, as a one-shot result to await; waiters resume on the creating
    // thread. Await it from a named variable: QCoro forwards a temporary
    // awaitable by reference, and GCC 12 does not keep such a temporary alive
    // across the suspension.
    template <typename T> Completion<T> run(std::function<T(ConnectionSlot &)> job) {
        Completion<T> outcome;
        post<T>(std::move(job), [outcome](std::optional<T> value, std::exception_ptr error) mutable {
            if (error)
                outcome.fail(error);
            else
                outcome.complete(std::move(*value));
        });
        return outcome;
    }

private:
    // Lives on the creating thread: outcomes are delivered through it.
    QObject home_;
    QThread thread_;
    std::unique_ptr<QObject> worker_;
    // Touched only by jobs, on the database thread (and freed after it stopped).
    ConnectionSlot connection_;
};

} // namespace vexal
