#include "vexal/async/async_lock.h"

#include <QMetaObject>

#include <utility>

namespace vexal {

AsyncLock::Guard::Guard(Guard &&other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}

AsyncLock::Guard &AsyncLock::Guard::operator=(Guard &&other) noexcept {
    if (this != &other) {
        unlock();
        lock_ = std::exchange(other.lock_, nullptr);
    }
    return *this;
}

AsyncLock::Guard::~Guard() {
    unlock();
}

void AsyncLock::Guard::unlock() {
    if (AsyncLock *lock = std::exchange(lock_, nullptr))
        lock->release();
}

bool AsyncLock::Acquisition::await_ready() noexcept {
    if (lock_->locked_)
        return false;
    lock_->locked_ = true;
    return true;
}

void AsyncLock::Acquisition::await_suspend(std::coroutine_handle<> waiter) {
    lock_->waiters_.push_back(waiter);
}

void AsyncLock::release() {
    if (waiters_.empty()) {
        locked_ = false;
        return;
    }
    // The lock passes straight to the first waiter, so nobody who asks in the
    // meantime can overtake it. It resumes from the event loop rather than
    // inside this call, which keeps long queues from nesting resumptions.
    const std::coroutine_handle<> next = waiters_.front();
    waiters_.pop_front();
    QMetaObject::invokeMethod(&resumer_, [next] { next.resume(); }, Qt::QueuedConnection);
}

} // namespace vexal
