#pragma once

#include "vexal/async/async_lock.h"

#include <memory>

namespace vexal {

// The asynchronous lock of one object, made when first asked for. A copy is
// another object, so it starts without a lock of its own, and stanzas that
// are only read never pay for one. Users keep the returned pointer while
// they hold or wait for the lock, so it outlives them even if the object
// goes away.
class ObjectLock {
public:
    ObjectLock() = default;
    ObjectLock(const ObjectLock &) noexcept {}
    ObjectLock &operator=(const ObjectLock &) noexcept { return *this; }

    std::shared_ptr<AsyncLock> get() {
        if (!lock_)
            lock_ = std::make_shared<AsyncLock>();
        return lock_;
    }

private:
    std::shared_ptr<AsyncLock> lock_;
};

} // namespace vexal
