#pragma once

#include <QObject>

#include <coroutine>
#include <deque>

namespace vexal {

// A lock for coroutines on one event loop: callers hold it one at a time, in
// the order they asked for it, and waiting never blocks the loop.
//
//     const AsyncLock::Guard guard = co_await lock.lock();
//
// The lock must outlive every guard and every waiter.
class AsyncLock {
public:
    // Holds the lock until destroyed (or unlocked early); movable, not copyable.
    class Guard {
    public:
        Guard(Guard &&other) noexcept;
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard();

        void unlock();

    private:
        friend class AsyncLock;
        explicit Guard(AsyncLock *lock) noexcept : lock_(lock) {}

        AsyncLock *lock_;
    };

    class Acquisition {
    public:
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter);
        Guard await_resume() noexcept { return Guard(lock_); }

    private:
        friend class AsyncLock;
        explicit Acquisition(AsyncLock *lock) noexcept : lock_(lock) {}

        AsyncLock *lock_;
    };

    AsyncLock() = default;
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    [[nodiscard]] Acquisition lock() noexcept { return Acquisition(this); }
    bool isLocked() const noexcept { return locked_; }

private:
    void release();

    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiters_;
    // Context of the queued resumptions: they are dropped if the lock goes away.
    QObject resumer_;
};

} // namespace vexal
