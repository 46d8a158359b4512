/*
 * Exercises a stream that holds one current state, passes changed states to its listeners, and can
 * be closed. Most tests register recorders, emit a few counters and compare what each one heard.
 * Registration order matters throughout, because listeners are called in that order and may emit,
 * cancel, close or even destroy the stream while a delivery is running. The last tests cover the
 * two adapters built on it, the awaitable waitFor and the Qt notifier.
 */
#include "presentation/state_stream.h"
#include "presentation/state_stream_notifier.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>
#include <stdexcept>
#include <vector>

namespace ostrel {
namespace {

using namespace std::chrono_literals;

// The stream drops repeated states by this equality. A default-built stream starts at value 0.
struct Counter {
    int value = 0;
    bool operator==(const Counter &) const = default;
};

// Records what a listener hears.
struct Recorder {
    std::vector<int> states;
    int closes = 0;

    // Both callbacks capture this recorder, so it must outlive the subscription. The tests declare
    // the recorder first, which makes the subscription the earlier one to be destroyed. The
    // returned handle has to be kept, since dropping it ends the listening.
    StateStreamSubscription listenTo(StateStream<Counter> &stream) {
        return stream.listen([this](const Counter &c) { states.push_back(c.value); }, [this] { ++closes; });
    }
};

TEST(StateStream, DeliversNewStatesAndDropsEqualOnes) {
    StateStream<Counter> stream(Counter{1});
    Recorder recorder;
    auto subscription = recorder.listenTo(stream);

    EXPECT_FALSE(stream.emit(Counter{1})) << "equal to the initial state";
    EXPECT_TRUE(stream.emit(Counter{2}));
    EXPECT_FALSE(stream.emit(Counter{2}));
    EXPECT_TRUE(stream.emit(Counter{3}));
    EXPECT_TRUE(stream.emit(Counter{2})) << "only equality with the current state counts";

    EXPECT_EQ(stream.state(), Counter{2});
    EXPECT_EQ(recorder.states, (std::vector<int>{2, 3, 2}));
}

TEST(StateStream, ListenersHearOnlyLaterStatesUntilCancelled) {
    StateStream<Counter> stream;
    // Nobody listens yet, so this state is never heard; a new listener is not given the current
    // state.
    stream.emit(Counter{1});
    Recorder early, late;
    auto earlySubscription = early.listenTo(stream);
    {
        // Leaving this block destroys the handle, which works like cancel(): late hears 2 but not
        // 3.
        auto lateSubscription = late.listenTo(stream);
        stream.emit(Counter{2});
    }
    earlySubscription.cancel();
    EXPECT_FALSE(earlySubscription.isActive());
    stream.emit(Counter{3});

    EXPECT_EQ(early.states, (std::vector<int>{2}));
    EXPECT_EQ(late.states, (std::vector<int>{2}));
    EXPECT_EQ(stream.state(), Counter{3});
}

TEST(StateStream, CloseEndsEmissionAndTellsListenersOnce) {
    StateStream<Counter> stream;
    Recorder recorder;
    auto subscription = recorder.listenTo(stream);
    stream.emit(Counter{1});

    stream.close();
    stream.close();
    EXPECT_TRUE(stream.isClosed());
    EXPECT_FALSE(stream.emit(Counter{2}));
    EXPECT_EQ(stream.state(), Counter{1}) << "a closed stream keeps its last state";
    EXPECT_EQ(recorder.states, (std::vector<int>{1}));
    EXPECT_EQ(recorder.closes, 1);

    Recorder afterClose;
    // Listening to a closed stream calls the close callback right away and returns an inactive
    // handle.
    auto lateSubscription = afterClose.listenTo(stream);
    EXPECT_EQ(afterClose.closes, 1);
    EXPECT_FALSE(lateSubscription.isActive());
}

TEST(StateStream, StatesEmittedByAListenerReachEveryoneInOrder) {
    StateStream<Counter> stream;
    std::vector<int> firstSaw, secondSaw;
    // The first listener reacts to 1 by emitting 2, as a controller does when
    // it answers its own state; the second must still see 1 before 2.
    auto first = stream.listen([&](const Counter &c) {
        // On the first call c is 1, and the nested emit makes 2 the current state at once while
        // its delivery waits for the second listener to get 1. With recursive delivery, secondSaw
        // would be {2, 1}.
        firstSaw.push_back(c.value);
        if (c.value == 1)
            stream.emit(Counter{2});
        EXPECT_EQ(stream.state(), Counter{2}) << "the newest state is current at once";
    });
    auto second = stream.listen([&](const Counter &c) { secondSaw.push_back(c.value); });

    stream.emit(Counter{1});

    EXPECT_EQ(firstSaw, (std::vector<int>{1, 2}));
    EXPECT_EQ(secondSaw, (std::vector<int>{1, 2}));
}

TEST(StateStream, CancellingOrClosingDuringDeliveryTakesEffectAtOnce) {
    StateStream<Counter> stream;
    Recorder later;
    StateStreamSubscription laterSubscription;
    auto canceller = stream.listen([&](const Counter &c) {
        if (c.value == 1)
            laterSubscription.cancel();
    });
    // Assigned only now because the canceller must be registered first to run first. Its lambda
    // holds a reference to the variable, so it sees this handle.
    laterSubscription = later.listenTo(stream);
    stream.emit(Counter{1});
    EXPECT_TRUE(later.states.empty()) << "cancelled before its turn";

    Recorder afterCloser;
    // Closing in mid-delivery drops everything still pending: the listener after this one gets
    // neither 2, already under way, nor 3, but is told once about the close.
    auto closer = stream.listen([&](const Counter &c) {
        if (c.value == 2) {
            stream.emit(Counter{3});
            stream.close();
        }
    });
    auto afterSubscription = afterCloser.listenTo(stream);
    stream.emit(Counter{2});
    EXPECT_TRUE(afterCloser.states.empty());
    EXPECT_EQ(afterCloser.closes, 1);
}

TEST(StateStream, SurvivesListenersThatThrowOrDestroyTheStream) {
    auto stream = std::make_unique<StateStream<Counter>>();
    Recorder recorder;
    // Registered ahead of the recorder, so the recorder's 1 shows that an exception neither stops
    // the delivery nor leaves emit.
    auto thrower = stream->listen([](const Counter &) { throw std::runtime_error("boom"); });
    auto subscription = recorder.listenTo(*stream);
    stream->emit(Counter{1});
    EXPECT_EQ(recorder.states, (std::vector<int>{1}));

    // The stream is gone before the emit below returns, so emit must not rely on its members after
    // calling a listener. The later listener is skipped.
    auto destroyer = stream->listen([&](const Counter &) { stream.reset(); });
    Recorder last;
    auto lastSubscription = last.listenTo(*stream);
    stream->emit(Counter{2});
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(recorder.closes, 1) << "destroying the stream closes it";
    EXPECT_TRUE(last.states.empty());
    // Handles outlive the stream harmlessly.
    subscription.cancel();
}

TEST(StateStream, WaitForAnswersTheFirstMatchingState) {
    StateStream<Counter> stream(Counter{5});
    // waitFor looks at the current state first, so a match needs no further emit.
    EXPECT_EQ(testing::runTask(stream.waitFor([](const Counter &c) { return c.value == 5; }), 1s), Counter{5});

    // Watching starts with the call, not when the task is run: 8 and 9 are emitted before runTask,
    // and the answer is still 8, the first value above 6.
    auto waiting = stream.waitFor([](const Counter &c) { return c.value > 6; });
    stream.emit(Counter{6});
    stream.emit(Counter{8});
    stream.emit(Counter{9});
    EXPECT_EQ(testing::runTask(std::move(waiting), 1s), Counter{8});

    // The current state is 9, so this wait is still open when the stream closes and ends with the
    // exception.
    auto neverMatched = stream.waitFor([](const Counter &c) { return c.value == 0; });
    stream.close();
    EXPECT_THROW(testing::runTask(std::move(neverMatched), 1s), StateStreamClosed);
}

TEST(StateStreamNotifier, SignalsAcceptedStatesAndClose) {
    StateStream<Counter> stream;
    int changes = 0, closes = 0;
    {
        StateStreamNotifier notifier(stream);
        QObject::connect(&notifier, &StateStreamNotifier::stateChanged, [&] { ++changes; });
        QObject::connect(&notifier, &StateStreamNotifier::streamClosed, [&] { ++closes; });
        stream.emit(Counter{1});
        stream.emit(Counter{1});
        stream.emit(Counter{2});
        EXPECT_EQ(changes, 2);
    }
    stream.emit(Counter{3});
    EXPECT_EQ(changes, 2) << "a destroyed notifier hears nothing";

    // Both notifiers count into closes, but the first was destroyed before the close, so the
    // single count comes from this one.
    StateStreamNotifier notifier(stream);
    QObject::connect(&notifier, &StateStreamNotifier::streamClosed, [&] { ++closes; });
    stream.close();
    EXPECT_EQ(closes, 1);
}

} // namespace
} // namespace ostrel
