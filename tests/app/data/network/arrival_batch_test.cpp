/*
 * Steps an ArrivalBatch through writes that stay open until the test completes them. A message
 * that arrives while nothing is being written starts a write at once; those arriving during a
 * write wait and go together into the next. Each add() ends with the result of the batch its
 * message was in. Completing a write resumes the waiting coroutines before complete() returns, so
 * the counters can be checked on the next line without an event loop.
 */
#include "data/network/arrival_batch.h"

#include "run_task.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace ostrel {
namespace {

using testing::runTask;

ArrivingMessage arriving(const QString &localId) {
    ArrivingMessage message;
    message.message.localId = localId;
    message.fromArchive = true;
    return message;
}

// Writes that wait until the test lets each of them finish.
struct HeldWrites {
    // Both lists grow together, once per write: batches[n] holds the ids of write n and
    // finishes[n] ends it.
    std::vector<QStringList> batches;
    std::vector<vexal::Completion<bool>> finishes;

    ArrivalBatch::Write write() {
        // Captures this, so the HeldWrites object has to outlive the ArrivalBatch using it.
        return [this](QList<ArrivingMessage> messages) -> QCoro::Task<> {
            QStringList ids;
            for (const auto &message : messages)
                ids << message.message.localId;
            batches.push_back(ids);
            vexal::Completion<bool> finish;
            // The stored copy and the local one share their state: completing the copy resumes the
            // wait below.
            finishes.push_back(finish);
            if (!co_await finish)
                throw std::runtime_error("disk full");
        };
    }
};

// Turns the end of one add() into a count. The id is taken by value to live in the coroutine's
// frame, while the batch and counters are references and must outlast the wait.
QCoro::Task<> addAndCount(ArrivalBatch &batch, QString id, int &written, int &failed) {
    try {
        co_await batch.add(arriving(id));
        ++written;
    } catch (const std::exception &) {
        ++failed;
    }
}

TEST(ArrivalBatchTest, MessagesArrivingDuringAWriteGoTogetherIntoTheNextAndFailuresStayWithTheirBatch) {
    HeldWrites writes;
    ArrivalBatch batch(writes.write());
    int written = 0;
    int failed = 0;
    // The tasks are not awaited: each runs up to its first wait and goes on when its write is
    // completed.
    addAndCount(batch, QStringLiteral("a"), written, failed);
    addAndCount(batch, QStringLiteral("b"), written, failed);
    addAndCount(batch, QStringLiteral("c"), written, failed);
    ASSERT_EQ(writes.batches.size(), 1u);
    EXPECT_EQ(writes.batches[0], QStringList{QStringLiteral("a")});

    // The first write fails: only its own message hears of it, and the two
    // that queued meanwhile are written together.
    writes.finishes[0].complete(false);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(written, 0);
    ASSERT_EQ(writes.batches.size(), 2u);
    EXPECT_EQ(writes.batches[1], (QStringList{QStringLiteral("b"), QStringLiteral("c")}));

    bool flushed = false;
    // The references are passed as parameters, not captured: the lambda is a temporary and its
    // captures would be gone once the coroutine resumes.
    [](ArrivalBatch &batch, bool &flushed) -> QCoro::Task<> {
        co_await batch.flushed();
        flushed = true;
    }(batch, flushed);
    EXPECT_FALSE(flushed);
    writes.finishes[1].complete(true);
    EXPECT_EQ(written, 2);
    EXPECT_TRUE(flushed);

    // Idle again: the next message is written at once, alone.
    addAndCount(batch, QStringLiteral("d"), written, failed);
    ASSERT_EQ(writes.batches.size(), 3u);
    writes.finishes[2].complete(true);
    EXPECT_EQ(written, 3);
    // With nothing being written, flushed() has to finish by itself.
    runTask(batch.flushed());
}

} // namespace
} // namespace ostrel
