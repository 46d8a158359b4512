/*
 * Covers the two kinds of live subscription. A session watch hands over the complete list after a
 * transaction that changed sessions, while a message window watch sends changes that the
 * subscriber applies to its own copy. HeldWindow plays that subscriber, and most window tests
 * compare what it holds with a fresh read of the store. Deliveries arrive on the event loop, so a
 * test awaits a later operation, often through `sync`, before it looks. The returned handle keeps
 * the subscription alive and must be held in a variable, because destroying it ends the
 * deliveries.
 */
#include "chat_database_fixture.h"

#include <random>

namespace ostrel::testing {
namespace {

using ChatDatabaseWatchTest = ChatDatabaseFixture;

// Deliveries and results come back through the same queue in the order the
// store's thread produced them, so once an awaited operation returns, every
// delivery its transaction caused has been seen.

TEST_F(ChatDatabaseWatchTest, SessionsArriveOnSubscriptionAndOncePerChangingTransaction) {
    await(db->bumpSessionActivity("bob@example.org", 100));
    QList<QList<ChatSession>> seen;
    ChatWatch watch = db->watchSessions([&](const QList<ChatSession> &list) { seen.append(list); });
    EXPECT_TRUE(seen.isEmpty()) << "delivered on the event loop, not inside the call";
    // The result of this read is not needed; awaiting it runs the event loop until the opening
    // delivery has come in.
    await(db->getAllSessions());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].size(), 1);

    // The upsert writes a message and opens a conversation, yet causes a single delivery. Eve's
    // 200 is newer than bob's 100, which puts her in front.
    await(db->upsertMessage(message("eve@example.org", "e1", 200, "hi")));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].front().remoteJid, "eve@example.org");

    // A transaction that changes messages only, and operations that change nothing.
    await(db->markIncomingRead("eve@example.org"));
    await(db->setSessionRead("nobody@example.org"));
    await(db->clearStaleComposing());
    await(db->deleteMessage("missing"));
    EXPECT_EQ(seen.size(), 2);

    // Bob already has a row, so the change to online is what makes this one news.
    await(db->setSessionPresence("bob@example.org", true, false, std::nullopt, std::nullopt, std::nullopt, false,
                                 std::nullopt, std::nullopt));
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(watch.isActive());
}

// A subscriber of a message window: what it holds after applying every
// delivery, and the deliveries themselves.
struct HeldWindow {
    QList<ChatMessage> messages;
    QList<MessageWindowChange> deliveries;
    bool hasOlder = false;

    // The callback captures `this`, so the HeldWindow must neither move nor die before its watch.
    // The tests declare it first, which makes it the last to be destroyed.
    ChatDatabase::MessagesObserver observer() {
        return [this](const MessageWindowChange &change) {
            deliveries.append(change);
            change.applyTo(messages);
            // applyTo receives just the message list, so the flag has to be copied over
            // separately.
            hasOlder = change.hasOlder;
        };
    }
    QStringList localIds() const {
        QStringList ids;
        for (const ChatMessage &message : messages)
            ids << message.localId;
        return ids;
    }
    // Needs at least one delivery, since back() on an empty list is undefined.
    const MessageWindowChange &last() const { return deliveries.back(); }
};

QStringList localIdsOf(const QList<ChatMessage> &messages) {
    QStringList ids;
    for (const ChatMessage &message : messages)
        ids << message.localId;
    return ids;
}

class MessageWindowTest : public ChatDatabaseFixture {
protected:
    // Static because the helpers below use it as a default argument, which a non-static member
    // cannot be.
    static inline const QString kBob = QStringLiteral("bob@example.org");

    // A higher number means a newer message: with 8 messages from time 10, m0 is at 10 and m7 at
    // 17.
    void seed(const QString &chatJid, int count, qint64 firstTimestamp = 1) {
        for (int i = 0; i < count; ++i)
            await(db->upsertMessage(message(chatJid, QStringLiteral("m%1").arg(i), firstTimestamp + i, "x")));
    }
    // The newest `limit` visible messages as the store reads them now.
    QStringList newest(int limit, const QString &chatJid = kBob) {
        return localIdsOf(await(db->getMessages(chatJid))).mid(0, limit);
    }
    // Waits for the opening delivery before returning, so a test starts with one entry in
    // `deliveries` and counts its own changes from two.
    MessageWindowWatch watch(HeldWindow &held, int limit, const QString &jid = kBob) {
        MessageWindowWatch watch = db->watchMessages(jid, limit, held.observer());
        sync();
        return watch;
    }
    // Every delivery caused before this call has arrived once it returns.
    void sync() { await(db->getSession(kBob)); }
    // The message must exist, as the optional is dereferenced unchecked.
    ChatMessage stored(const QString &localId) { return *await(db->getByLocalId(localId)); }
};

TEST_F(MessageWindowTest, OpensWithTheNewestUpToTheLimitAndTellsWhetherOlderOnesExist) {
    seed(kBob, 12);
    HeldWindow five, twelve;
    auto fiveWatch = db->watchMessages("bob@example.org/phone", 5, five.observer());
    auto twelveWatch = db->watchMessages(kBob, 12, twelve.observer());
    EXPECT_TRUE(five.deliveries.isEmpty()) << "delivered on the event loop, not inside the call";
    sync();

    ASSERT_EQ(five.deliveries.size(), 1);
    EXPECT_TRUE(five.last().replacesWindow);
    EXPECT_EQ(five.localIds(), (QStringList{"m11", "m10", "m9", "m8", "m7"}));
    EXPECT_TRUE(five.hasOlder);
    EXPECT_EQ(twelve.localIds(), newest(12));
    EXPECT_FALSE(twelve.hasOlder) << "a window exactly as long as the conversation has nothing older";
}

TEST_F(MessageWindowTest, ANewMessageInALongConversationDeliversThatMessageAlone) {
    seed(kBob, 250);
    HeldWindow held;
    auto running = watch(held, ChatDatabase::kMessagePageLimit);
    ASSERT_EQ(held.messages.size(), ChatDatabase::kMessagePageLimit);
    // The last entry is the oldest one held, and therefore the one a new message has to push out.
    const qint64 oldestHeld = held.messages.back().id;

    // The seeded times run from 1 to 250, so 1000 makes this the newest message.
    await(db->upsertMessage(message(kBob, "new", 1000, "hello")));
    sync();
    ASSERT_EQ(held.deliveries.size(), 2);
    const MessageWindowChange &change = held.last();
    EXPECT_FALSE(change.replacesWindow);
    ASSERT_EQ(change.upserted.size(), 1);
    EXPECT_EQ(change.upserted.front().localId, "new");
    EXPECT_EQ(change.removedIds, QList<qint64>{oldestHeld}) << "the window keeps its length";
    EXPECT_TRUE(change.hasOlder);
    EXPECT_EQ(held.localIds(), newest(ChatDatabase::kMessagePageLimit));
}

TEST_F(MessageWindowTest, EditsReplaceAndDeletionsRetractionsAndMovesRemoveWithTheNextOlderFillingIn) {
    seed(kBob, 8);
    HeldWindow held;
    auto running = watch(held, 5);

    // The window holds m7 to m3, so m5 sits at index 2 and an edit must leave it there.
    ChatMessage edited = stored("m5");
    edited.body = "corrected";
    edited.isEdited = true;
    await(db->upsertMessage(edited));
    sync();
    ASSERT_EQ(held.deliveries.size(), 2);
    EXPECT_EQ(held.last().upserted, QList<ChatMessage>{stored("m5")});
    EXPECT_TRUE(held.last().removedIds.isEmpty());
    EXPECT_EQ(held.localIds(), newest(5));
    EXPECT_EQ(held.messages[2].body, "corrected");

    const qint64 deletedId = stored("m6").id;
    await(db->deleteMessage("m6"));
    sync();
    EXPECT_EQ(held.last().removedIds, QList<qint64>{deletedId});
    // Removing m6 leaves m7, m5, m4 and m3, so m2 comes in to bring the window back to five.
    EXPECT_EQ(localIdsOf(held.last().upserted), QStringList{"m2"});
    EXPECT_EQ(held.localIds(), newest(5));

    // Retracting m7 brings in m1, and moving m4 to another conversation brings in m0. That uses up
    // the older messages, which is why hasOlder turns false.
    ChatMessage retracted = stored("m7");
    retracted.retract();
    await(db->upsertMessage(retracted));
    ChatMessage moved = stored("m4");
    moved.chatJid = "eve@example.org";
    await(db->upsertMessage(moved));
    sync();
    EXPECT_EQ(held.localIds(), newest(5));
    EXPECT_EQ(held.localIds(), (QStringList{"m5", "m3", "m2", "m1", "m0"}));
    EXPECT_FALSE(held.hasOlder) << "the window now holds the whole conversation";
}

TEST_F(MessageWindowTest, AHeldMessageMovedBackInTimeLeavesForTheNextOlder) {
    seed(kBob, 8, 10);
    HeldWindow held;
    auto running = watch(held, 3);
    const qint64 movedId = stored("m6").id;

    ChatMessage moved = stored("m6");
    // m6 goes from 16 to 1, behind m0 at 10. The window of m7, m6, m5 must give it up for m4, even
    // though the message still exists in the conversation.
    moved.timestamp = 1;
    await(db->upsertMessage(moved));
    sync();
    EXPECT_EQ(held.last().removedIds, QList<qint64>{movedId});
    EXPECT_EQ(localIdsOf(held.last().upserted), QStringList{"m4"});
    EXPECT_EQ(held.localIds(), (QStringList{"m7", "m5", "m4"}));
}

TEST_F(MessageWindowTest, EqualTimesKeepTheStoreOrder) {
    for (const char *id : {"a", "b", "c", "d"})
        await(db->upsertMessage(message(kBob, id, 100, "same time")));
    // Stored last but with an earlier time, so the window shows that time comes first and storage
    // order merely breaks ties, later stored first.
    await(db->upsertMessage(message(kBob, "old", 50, "older")));
    HeldWindow held;
    auto running = watch(held, 3);
    EXPECT_EQ(held.localIds(), (QStringList{"d", "c", "b"}));

    await(db->upsertMessage(message(kBob, "e", 100, "same time, stored last")));
    // An edit keeps the message's place among equal times. If it counted as newly stored, c would
    // jump ahead of e and d.
    ChatMessage edited = stored("c");
    edited.body = "edited";
    await(db->upsertMessage(edited));
    sync();
    EXPECT_EQ(held.localIds(), (QStringList{"e", "d", "c"}));
    EXPECT_EQ(held.localIds(), newest(3));

    // Taking d out makes room for b, which e had pushed out earlier.
    await(db->deleteMessage("d"));
    sync();
    EXPECT_EQ(held.localIds(), (QStringList{"e", "c", "b"}));
    EXPECT_EQ(held.localIds(), newest(3));
}

TEST_F(MessageWindowTest, MessagesBelowAFullWindowAreNoNewsButFillOneThatIsNot) {
    seed(kBob, 6, 100);
    HeldWindow full, whole;
    auto fullWatch = watch(full, 3);
    auto wholeWatch = watch(whole, 10);

    // Time 10 lies before the seeded 100 to 105. The full window of three already reports older
    // messages, so nothing changes for it, while the window of ten holds six and has room at its
    // end.
    await(db->upsertMessage(message(kBob, "archived", 10, "from the archive")));
    sync();
    EXPECT_EQ(full.deliveries.size(), 1);
    EXPECT_EQ(whole.deliveries.size(), 2);
    EXPECT_EQ(whole.messages.back().localId, "archived");
    EXPECT_EQ(whole.localIds(), newest(10));
}

TEST_F(MessageWindowTest, BulkChangesDeliverTheWholeWindowAgain) {
    seed(kBob, 4);
    HeldWindow held;
    auto running = watch(held, 3);

    // Deleting a chat sends a replacement for the window instead of a list of removed ids, so a
    // subscriber has to honour replacesWindow.
    await(db->deleteChat("bob@example.org/phone"));
    sync();
    ASSERT_EQ(held.deliveries.size(), 2);
    EXPECT_TRUE(held.last().replacesWindow);
    EXPECT_TRUE(held.messages.isEmpty());
    EXPECT_FALSE(held.hasOlder);

    // The watch outlives the conversation it was opened on and picks up the first message of a new
    // one.
    await(db->upsertMessage(message(kBob, "again", 500, "hi again")));
    sync();
    EXPECT_EQ(held.localIds(), QStringList{"again"});
}

TEST_F(MessageWindowTest, MarkingReadDeliversTheMessagesItChanged) {
    seed(kBob, 6);
    // Marks the seeded messages read beforehand, so that the second call changes just "unread" and
    // the delivery can be checked exactly.
    await(db->markIncomingRead(kBob));
    await(db->upsertMessage(message(kBob, "unread", 100, "new")));
    HeldWindow held;
    auto running = watch(held, 3);

    await(db->markIncomingRead(kBob));
    sync();
    ASSERT_EQ(held.deliveries.size(), 2);
    EXPECT_EQ(localIdsOf(held.last().upserted), QStringList{"unread"});
    EXPECT_TRUE(held.messages.front().isRead);
}

TEST_F(MessageWindowTest, GrowingAddsTheNextOlderMessagesOnce) {
    seed(kBob, 12);
    HeldWindow held;
    auto running = watch(held, 5);

    running.grow(5);
    sync();
    ASSERT_EQ(held.deliveries.size(), 2);
    EXPECT_FALSE(held.last().replacesWindow);
    // The window held m11 to m7, so growing by five adds m6 to m2 and leaves m1 and m0 as the
    // older ones.
    EXPECT_EQ(localIdsOf(held.last().upserted), (QStringList{"m6", "m5", "m4", "m3", "m2"}));
    EXPECT_EQ(held.localIds(), newest(10));
    EXPECT_TRUE(held.hasOlder);

    // The grown window keeps its new length as messages arrive.
    await(db->upsertMessage(message(kBob, "new", 100, "hello")));
    sync();
    EXPECT_EQ(held.localIds(), newest(10));

    running.grow(5);
    sync();
    EXPECT_EQ(held.localIds(), newest(15));
    // The window may now hold 15, but the conversation has just the 12 seeded messages and the new
    // one.
    EXPECT_EQ(held.messages.size(), 13);
    EXPECT_FALSE(held.hasOlder);

    // Nothing older is left: the answer says so and adds nothing.
    running.grow(5);
    sync();
    // The opening, the first growth, the new message, the second growth and this empty answer make
    // five. A request to grow is answered even when it adds nothing, so a subscriber waiting for
    // it is not left hanging.
    ASSERT_EQ(held.deliveries.size(), 5);
    EXPECT_TRUE(held.last().isEmpty());
    EXPECT_FALSE(held.hasOlder);
    EXPECT_EQ(held.messages.size(), 13);
}

TEST_F(MessageWindowTest, AnyMixOfChangesKeepsTheWindowEqualToTheNewestMessages) {
    seed(kBob, 30, 1000);
    HeldWindow held;
    // Mirrors the length of the watched window and must be raised together with each grow call, or
    // the comparisons below would use the wrong length.
    int limit = 4;
    auto running = watch(held, limit);
    // The fixed seed repeats the same sequence of steps on each run, so a failing step can be
    // reproduced.
    std::mt19937 random(7);
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    int next = 0;
    for (int step = 0; step < 80; ++step) {
        const QList<ChatMessage> all = await(db->getMessages(kBob));
        const QString someone = all.isEmpty() ? QString() : all[pick(int(all.size()))].localId;
        // An empty conversation allows just the first two cases, because the others need an
        // existing message. Otherwise the pick runs from 0 to 6, and 6 falls through to the
        // default.
        switch (pick(all.isEmpty() ? 2 : 7)) {
        case 0: // a new message, often at a time already taken
            // Times fall between 1000 and 1039 and so overlap the seeded 1000 to 1029, which
            // exercises ties. The running number keeps the local ids unique.
            await(db->upsertMessage(message(kBob, QStringLiteral("n%1").arg(next++), 1000 + pick(40), "new")));
            break;
        case 1:
            if (pick(3) == 0) {
                running.grow(2);
                limit += 2;
            }
            break;
        case 2: {
            ChatMessage edited = stored(someone);
            edited.body = QStringLiteral("edit %1").arg(step);
            await(db->upsertMessage(edited));
            break;
        }
        case 3:
            await(db->deleteMessage(someone));
            break;
        case 4: {
            ChatMessage retracted = stored(someone);
            retracted.retract();
            await(db->upsertMessage(retracted));
            break;
        }
        case 5: {
            ChatMessage moved = stored(someone);
            // The new time may lie before, inside or after the window, so a message can leave it,
            // enter it or change places within it.
            moved.timestamp = 1000 + pick(40);
            await(db->upsertMessage(moved));
            break;
        }
        default:
            await(db->markIncomingRead(kBob));
            break;
        }
        sync();
        SCOPED_TRACE(step);
        ASSERT_EQ(held.localIds(), newest(limit));
        // Compares whole records, so an edit or read mark that was not delivered shows up even
        // when the ids agree.
        ASSERT_EQ(held.messages, await(db->getMessages(kBob)).mid(0, limit));
        ASSERT_EQ(held.hasOlder, await(db->getMessages(kBob)).size() > limit);
    }
}

TEST_F(MessageWindowTest, OtherConversationsAndConversationOnlyChangesDeliverNothing) {
    seed(kBob, 3);
    HeldWindow held;
    // Three messages in a window of five leave room, so eve's newer message would show up here if
    // the conversation were not checked.
    auto running = watch(held, 5);

    await(db->upsertMessage(message("eve@example.org", "e1", 300, "hi")));
    await(db->markIncomingRead("eve@example.org"));
    await(db->deleteChat("eve@example.org"));
    // These two touch bob's own conversation row but none of his messages, so his window has
    // nothing to report.
    await(db->setSessionRead(kBob));
    await(db->bumpSessionActivity(kBob, 900));
    sync();
    EXPECT_EQ(held.deliveries.size(), 1);
}

TEST_F(ChatDatabaseWatchTest, NothingArrivesAfterCancelOrDestruction) {
    int cancelledCount = 0;
    int destroyedCount = 0;
    ChatWatch cancelled = db->watchSessions([&](const QList<ChatSession> &) { ++cancelledCount; });
    {
        ChatWatch destroyed = db->watchSessions([&](const QList<ChatSession> &) { ++destroyedCount; });
        // Lets the opening delivery reach both watches while both are alive, which gives each
        // counter its 1.
        await(db->getAllSessions());
    }
    EXPECT_EQ(destroyedCount, 1);
    EXPECT_EQ(cancelledCount, 1);
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    // This changes the sessions and would reach a live watch, so the unchanged counters show that
    // both ways of ending one work.
    await(db->bumpSessionActivity("bob@example.org", 1));
    EXPECT_EQ(cancelledCount, 1);
    EXPECT_EQ(destroyedCount, 1);
}

TEST_F(ChatDatabaseWatchTest, CancelInsideADeliveryDropsTheOnesAlreadyQueued) {
    int count = 0;
    // Declared before the subscription so that the callback can reach the handle by reference and
    // cancel it from inside a delivery.
    ChatWatch watch;
    watch = db->watchSessions([&](const QList<ChatSession> &) {
        if (++count == 2)
            watch.cancel();
    });
    await(db->getAllSessions());
    // Several commits before the loop runs again: their deliveries queue up.
    auto first = db->bumpSessionActivity("a@example.org", 1);
    auto second = db->bumpSessionActivity("b@example.org", 2);
    auto third = db->bumpSessionActivity("c@example.org", 3);
    await(std::move(first));
    await(std::move(second));
    await(std::move(third));
    // One opening delivery and the first bump. Without the cancel the other two bumps would bring
    // the count to 4.
    EXPECT_EQ(count, 2);
}

TEST_F(ChatDatabaseWatchTest, AHandleMayOutliveTheDatabase) {
    int count = 0;
    MessageWindowWatch watch = db->watchMessages("bob@example.org", 5, [&](const MessageWindowChange &) { ++count; });
    close();
    // The handle must cope with a store that is gone: growing and cancelling after the close have
    // to be harmless.
    watch.grow(5);
    watch.cancel();
    // Getting this far is the check; the number of deliveries before the close is left open.
    SUCCEED();
}

TEST_F(ChatDatabaseWatchTest, AMessageWindowStopsOnCancel) {
    int count = 0;
    MessageWindowWatch watch = db->watchMessages("bob@example.org", 5, [&](const MessageWindowChange &) { ++count; });
    await(db->getAllSessions());
    watch.cancel();
    EXPECT_FALSE(watch.isActive());
    await(db->upsertMessage(message("bob@example.org", "b1", 1, "hi")));
    // Growing a cancelled watch has no effect, so the count stays at the single opening delivery.
    watch.grow(5);
    // Gives a stray delivery from the upsert or the grow call the chance to arrive before the
    // count is checked.
    await(db->getAllSessions());
    EXPECT_EQ(count, 1);
}

} // namespace
} // namespace ostrel::testing
