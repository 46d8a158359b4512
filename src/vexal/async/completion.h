#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vexal {

// A one-shot result that coroutines can await: completed (or failed) once,
// after which every waiter resumes, in the order it started waiting. Copies
// share the same state. Waiters are resumed synchronously by complete()/fail().
template <typename T> class Completion {
public:
    Completion() : state_(std::make_shared<State>()) {}

    bool isCompleted() const noexcept { return state_->done; }

    // Returns false when it was completed already (the value is dropped).
    bool complete(T value) {
        if (state_->done)
            return false;
        state_->value.emplace(std::move(value));
        finish();
        return true;
    }

    bool fail(std::exception_ptr error) {
        if (state_->done)
            return false;
        state_->error = std::move(error);
        finish();
        return true;
    }

    auto operator co_await() const noexcept { return Awaiter{state_}; }

private:
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool done = false;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiter) { state->waiters.push_back(waiter); }
        T await_resume() const {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };

    void finish() {
        state_->done = true;
        auto keepAlive = state_;
        const auto waiters = std::exchange(state_->waiters, {});
        for (auto waiter : waiters)
            waiter.resume();
    }

    std::shared_ptr<State> state_;
};

} // namespace vexal
