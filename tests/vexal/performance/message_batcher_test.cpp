/*
 * Checks when MessageBatcher hands packets to its flush action and in what order they are then
 * written. Packets enter through add, and the Wire at the far end notes each batch on arrival and
 * each id once written, so grouping and completion can be checked apart. Handovers caused by a
 * full batch, an immediate packet or dispose are checked without running the event loop; the delay
 * and a slow writer need the loop to run. The Wire and any CapturedLog are declared before the
 * batcher so that they outlive it.
 */
#include "vexal/log/log.h"
#include "vexal/performance/immediate_packet.h"
#include "vexal/performance/message_batcher.h"

#include "run_task.h"
#include "test_packet.h"

#include <QCoroTimer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using ostrel::testing::runTask;
using vexal::FlushAction;
using vexal::Log;
using vexal::MessageBatcher;
using vexal::PacketBatch;
using vexal::PacketPtr;
using vexal::testing::idOf;
using vexal::testing::packet;

namespace {

// Packet ids as plain strings, so failures print readably.
using Ids = std::vector<std::string>;

// The far side of the batcher: records each batch as it is handed over and
// each packet as it is written, optionally yielding to the event loop after
// every packet like a writer held up by the rate limiter.
struct Wire {
    // Filled when a batch arrives, even if its write then fails; written grows only as single
    // packets get through. Comparing the two tells a batch that was handed over from one that was
    // finished.
    std::vector<Ids> batches;
    Ids written;
    bool slow = false;
    // Number of coming batches that fail. Each failing batch uses up one and writes none of its
    // packets.
    int failuresLeft = 0;

    FlushAction action() {
        // The action holds a plain pointer to this Wire, so the Wire must stay in place and
        // outlive both the batcher and a write still in progress.
        return [this](PacketBatch batch) { return write(this, std::move(batch)); };
    }

    // A coroutine copies its parameters into its own frame, but not the captures of the lambda
    // that called it. Passing the pointer and the batch by value keeps both usable after a
    // suspension, even if the action has been destroyed by then.
    static QCoro::Task<void> write(Wire *wire, PacketBatch batch) {
        Ids ids;
        for (const PacketPtr &p : batch)
            ids.push_back(idOf(p).toStdString());
        // Must come before the failure check and the first co_await, so tests can see the handover
        // at once and failed batches are recorded too.
        wire->batches.push_back(ids);
        if (wire->failuresLeft > 0) {
            --wire->failuresLeft;
            throw std::runtime_error("socket gone");
        }
        for (const std::string &id : ids) {
            if (wire->slow)
                co_await QCoro::sleepFor(1ms);
            wire->written.push_back(id);
        }
    }
};

struct CapturedLog {
    std::vector<std::string> lines;
    // Declared after lines, so the sink is destroyed before the vector it appends to. The batcher
    // is never passed this object: constructing it is enough to receive the log messages.
    Log log{[this](std::string_view line) { lines.emplace_back(line); }};

    bool contains(const std::string &text) const {
        for (const std::string &line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }
};

Ids idRange(const std::string &prefix, int count) {
    Ids ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(prefix + std::to_string(i));
    return ids;
}

void addMessages(MessageBatcher &batcher, const Ids &ids) {
    for (const std::string &id : ids)
        batcher.add(packet(QStringLiteral("message"), QString::fromStdString(id)));
}

// The predicate is taken by value to live through the suspensions, but whatever it captures by
// reference must outlive the wait. There is no time limit, so a condition that never comes true
// hangs the test.
QCoro::Task<void> waitUntil(std::function<bool()> done) {
    while (!done())
        co_await QCoro::sleepFor(1ms);
}

// Gives late timers and suspended writers a chance to run, mostly to show that nothing more
// arrives.
void runEventLoopFor(std::chrono::milliseconds duration) {
    runTask(QCoro::sleepFor(duration));
}

TEST(MessageBatcher, HandsOverTheFiftiethAtOnceWithTheFortyNineBeforeIt) {
    Wire wire;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    const Ids first = idRange("m", 49);
    addMessages(batcher, first);
    EXPECT_TRUE(wire.batches.empty());
    EXPECT_EQ(batcher.pendingCount(), 49u);

    addMessages(batcher, {"m49"});
    Ids fifty = first;
    fifty.push_back("m49");
    // No event loop has run since the first add, so the handover must have happened inside the
    // fiftieth add itself, not on a timer.
    ASSERT_EQ(wire.batches, std::vector<Ids>{fifty});
    EXPECT_EQ(batcher.pendingCount(), 0u);

    addMessages(batcher, {"m50"});
    EXPECT_EQ(batcher.pendingCount(), 1u);
    EXPECT_EQ(wire.batches.size(), 1u);
}

TEST(MessageBatcher, HandsOverWhatItHoldsOnceTheDelayHasPassed) {
    CapturedLog log;
    Wire wire;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    QElapsedTimer clock;
    clock.start();
    const Ids ids = idRange("m", 49);
    addMessages(batcher, ids);

    runTask(waitUntil([&] { return !wire.batches.empty(); }));
    // Timers never fire much early; the bound leaves room for coarse ones.
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(wire.batches, std::vector<Ids>{ids});
    EXPECT_TRUE(log.contains("Flushing batch of 49 stanzas"));

    // Waits for longer than another full delay, so a timer that was still armed would show up as a
    // second batch.
    runEventLoopFor(MessageBatcher::kBatchDelay + 50ms);
    EXPECT_EQ(wire.batches.size(), 1u);
}

TEST(MessageBatcher, ImmediatePacketHandsOverTheHeldOnesFirstThenGoesAlone) {
    Wire wire;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    const Ids held = idRange("m", 10);
    addMessages(batcher, held);
    batcher.add(packet("iq", "q"));

    EXPECT_EQ(wire.batches, (std::vector<Ids>{held, {"q"}}));
    // An immediate packet with nothing held goes alone too.
    batcher.add(packet("sm:r", "r"));
    EXPECT_EQ(wire.batches.back(), Ids{"r"});
    // Nothing is left for the timer.
    runEventLoopFor(MessageBatcher::kBatchDelay + 50ms);
    EXPECT_EQ(wire.batches.size(), 3u);
}

TEST(MessageBatcherImmediate, IqAndNegotiationPacketsAreImmediate) {
    struct Case {
        const char *name;
        bool immediate;
    };
    // The names "registered" and "iqx" start with immediate names but are not immediate, which
    // shows that a prefix match is not enough.
    const Case cases[] = {
        {"iq", true},       {"sasl:auth", true},  {"sasl:response", true}, {"sm:enable", true},
        {"sm:r", true},     {"sm:a", true},       {"proceed", true},       {"bind", true},
        {"session", true},  {"register", true},   {"message", false},      {"presence", false},
        {"registered", false}, {"iqx", false},    {"", false},
    };
    for (const Case &c : cases) {
        const PacketPtr p = packet(QString::fromLatin1(c.name), "x");
        EXPECT_EQ(vexal::isImmediatePacket(*p), c.immediate) << c.name;
    }
}

TEST(MessageBatcher, NoPacketOvertakesAnotherWhileTheWriterIsHeldUp) {
    Wire wire;
    wire.slow = true;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    Ids sent = idRange("a", 50); // a full batch, starts writing at once
    addMessages(batcher, sent);
    batcher.add(packet("iq", "q1"));
    sent.push_back("q1");
    const Ids tail = idRange("b", 3);
    addMessages(batcher, tail);
    sent.insert(sent.end(), tail.begin(), tail.end());
    batcher.dispose();
    batcher.add(packet("message", "after"));
    sent.push_back("after");
    // Guards the test's premise: if the first batch were already written, the order below would
    // prove nothing about packets queued behind a busy writer.
    ASSERT_LT(wire.written.size(), 50u) << "the writer should still be busy with the first batch";

    runTask(waitUntil([&] { return wire.written.size() == sent.size(); }));
    EXPECT_EQ(wire.written, sent);
    // The four are a0 to a49, q1 alone, b0 to b2 released by dispose, and "after", which passes
    // through alone because the batcher is disposed by then.
    EXPECT_EQ(wire.batches.size(), 4u);
}

TEST(MessageBatcher, DisposeHandsOverWhatItHoldsAndStopsBatchingForGood) {
    Wire wire;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    const Ids held = idRange("m", 10);
    addMessages(batcher, held);

    batcher.dispose();
    EXPECT_EQ(wire.batches, std::vector<Ids>{held});
    EXPECT_TRUE(batcher.isDisposed());

    // Enabling after dispose has no effect, so x and y below go out as two batches of one instead
    // of being held.
    batcher.setEnabled();
    EXPECT_FALSE(batcher.isEnabled());
    addMessages(batcher, {"x", "y"});
    EXPECT_EQ(wire.batches, (std::vector<Ids>{held, {"x"}, {"y"}}));
    EXPECT_EQ(batcher.pendingCount(), 0u);

    // The cancelled timer does not come back with an empty batch.
    runEventLoopFor(MessageBatcher::kBatchDelay + 50ms);
    EXPECT_EQ(wire.batches.size(), 3u);
}

TEST(MessageBatcher, DisabledBatcherPassesEveryPacketThroughAlone) {
    Wire wire;
    MessageBatcher batcher(wire.action());
    EXPECT_FALSE(batcher.isEnabled());
    addMessages(batcher, {"a", "b"});
    batcher.add(packet("iq", "q"));
    EXPECT_EQ(wire.batches, (std::vector<Ids>{{"a"}, {"b"}, {"q"}}));
}

TEST(MessageBatcher, DisablingHandsOverTheHeldPacketsBeforeLaterOnes) {
    Wire wire;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    addMessages(batcher, {"a", "b"});
    batcher.setEnabled(false);
    addMessages(batcher, {"c"});
    EXPECT_EQ(wire.batches, (std::vector<Ids>{{"a", "b"}, {"c"}}));
}

TEST(MessageBatcher, AFailingBatchIsLoggedAndDoesNotStallTheNextOnes) {
    CapturedLog log;
    Wire wire;
    wire.failuresLeft = 1;
    MessageBatcher batcher(wire.action());
    batcher.setEnabled();
    addMessages(batcher, {"a", "b"});
    // The immediate packet forces the held pair out first. That batch uses up the one failure, so
    // q is the first to succeed; a and b are not retried.
    batcher.add(packet("iq", "q"));
    EXPECT_EQ(wire.batches, (std::vector<Ids>{{"a", "b"}, {"q"}}));
    EXPECT_EQ(wire.written, Ids{"q"});
    EXPECT_TRUE(log.contains("Error flushing batch: socket gone"));
}

TEST(MessageBatcher, DestroyedWhileWritingFinishesTheRunningBatchOnly) {
    CapturedLog log;
    Wire wire;
    wire.slow = true;
    {
        // Batching is never enabled here, so each packet is its own batch. The first starts
        // writing and suspends in the slow wire, leaving b and c queued when the scope ends: the
        // two unsent stanzas in the log.
        MessageBatcher batcher(wire.action());
        batcher.add(packet("message", "a"));
        batcher.add(packet("message", "b"));
        batcher.add(packet("message", "c"));
    }
    EXPECT_TRUE(log.contains("Batcher destroyed with 2 unsent stanzas"));
    runTask(waitUntil([&] { return !wire.written.empty(); }));
    // Leaves time for b or c to be written if the queue were still being worked off after the
    // batcher is gone.
    runEventLoopFor(20ms);
    EXPECT_EQ(wire.written, Ids{"a"});
    EXPECT_EQ(wire.batches.size(), 1u);
}

} // namespace
