#pragma once

#include "domain/state_stream_subscription.h"
#include "vexal/async/completion.h"
#include "vexal/log/log.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <algorithm>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ostrel {

// Raised to a waiter whose stream was closed before its state came.
class StateStreamClosed : public std::runtime_error {
public:
    StateStreamClosed() : std::runtime_error("the state stream is closed") {}
};

// The base of a controller's published state: the current state, an emit that
// drops a state equal to the current one, listeners, and close.
//
// Delivery is synchronous: emit() returns after every listener has seen the
// new state. A state emitted from inside a listener is queued and delivered
// once the current one has reached every listener, so all listeners see the
// states in the same order. After close() nothing is emitted or delivered.
// Listeners run on the caller's thread; the stream is not thread-safe (all of
// the app's logic runs on the UI event loop).
template <typename State> class StateStream {
public:
    using StateListener = std::function<void(const State &)>;
    using CloseListener = std::function<void()>;

    explicit StateStream(State initial = State{}) : core_(std::make_shared<Core>(std::move(initial))) {}
    // Closing tells waiters that no state will come any more.
    ~StateStream() { close(); }

    StateStream(const StateStream &) = delete;
    StateStream &operator=(const StateStream &) = delete;

    const State &state() const noexcept { return core_->current; }
    bool isClosed() const noexcept { return core_->closed; }

    // Makes `next` the current state and delivers it. Returns false, changing
    // nothing, when the stream is closed or `next` equals the current state.
    bool emit(State next) {
        auto core = core_; // a listener may destroy this stream
        if (core->closed || next == core->current)
            return false;
        core->current = std::move(next);
        core->pending.push_back(core->current);
        if (!core->delivering)
            deliverPending(*core);
        return true;
    }

    // Calls `onState` with every state emitted from now on (not the current
    // one) and `onClosed` once when the stream closes. On a closed stream only
    // `onClosed` runs, at once.
    [[nodiscard]] StateStreamSubscription listen(StateListener onState, CloseListener onClosed = {}) {
        if (core_->closed) {
            if (onClosed)
                onClosed();
            return {};
        }
        auto listener = std::make_shared<Listener>(Listener{std::move(onState), std::move(onClosed)});
        core_->listeners.push_back(listener);
        std::weak_ptr<Core> weakCore = core_;
        std::weak_ptr<Listener> weakListener = listener;
        return StateStreamSubscription([weakCore, weakListener] {
            if (auto listener = weakListener.lock())
                listener->active = false;
            if (auto core = weakCore.lock(); core && !core->delivering)
                pruneInactive(*core);
        });
    }

    // The first state, the current one included, that satisfies `predicate`.
    // Throws StateStreamClosed when the stream closes first.
    QCoro::Task<State> waitFor(std::function<bool(const State &)> predicate) {
        if (predicate(state()))
            co_return state();
        vexal::Completion<State> match;
        auto subscription = listen(
            [match, predicate](const State &next) mutable {
                if (predicate(next))
                    match.complete(next);
            },
            [match]() mutable { match.fail(std::make_exception_ptr(StateStreamClosed())); });
        co_return co_await match;
    }

    // Stops the stream: undelivered states are dropped, every listener hears
    // its close callback once, and later emits are ignored.
    void close() {
        auto core = core_;
        if (core->closed)
            return;
        core->closed = true;
        core->pending.clear();
        const auto listeners = std::exchange(core->listeners, {});
        for (const auto &listener : listeners) {
            if (!listener->active || !listener->onClosed)
                continue;
            listener->active = false;
            runGuarded([&] { listener->onClosed(); });
        }
    }

private:
    struct Listener {
        StateListener onState;
        CloseListener onClosed;
        bool active = true;
    };

    struct Core {
        explicit Core(State initial) : current(std::move(initial)) {}
        State current;
        std::vector<std::shared_ptr<Listener>> listeners;
        std::deque<State> pending;
        bool delivering = false;
        bool closed = false;
    };

    static void deliverPending(Core &core) {
        core.delivering = true;
        while (!core.pending.empty() && !core.closed) {
            const State next = std::move(core.pending.front());
            core.pending.pop_front();
            // Listeners added while delivering start with the next state.
            const auto listeners = core.listeners;
            for (const auto &listener : listeners) {
                if (core.closed)
                    break;
                if (listener->active)
                    runGuarded([&] { listener->onState(next); });
            }
        }
        core.delivering = false;
        pruneInactive(core);
    }

    static void pruneInactive(Core &core) {
        std::erase_if(core.listeners, [](const auto &listener) { return !listener->active; });
    }

    // One failing listener must not keep the others from their states.
    template <typename Call> static void runGuarded(Call &&call) {
        try {
            call();
        } catch (const std::exception &error) {
            vexal::Log::current().warning(QStringLiteral("[state] listener failed: ") + QString::fromUtf8(error.what()));
        } catch (...) {
            vexal::Log::current().warning(QStringLiteral("[state] listener failed"));
        }
    }

    std::shared_ptr<Core> core_;
};

} // namespace ostrel
