#include "chat_database_fixture.h"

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
    await(db->getAllSessions());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].size(), 1);

    await(db->upsertMessage(message("eve@example.org", "e1", 200, "hi")));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].front().remoteJid, "eve@example.org");

    // A transaction that changes messages only, and operations that change nothing.
    await(db->markIncomingRead("eve@example.org"));
    await(db->setSessionRead("nobody@example.org"));
    await(db->clearStaleComposing());
    await(db->deleteMessage("missing"));
    EXPECT_EQ(seen.size(), 2);

    await(db->setSessionPresence("bob@example.org", true, false, std::nullopt, std::nullopt, std::nullopt, false,
                                 std::nullopt, std::nullopt));
    EXPECT_EQ(seen.size(), 3);
    EXPECT_TRUE(watch.isActive());
}

TEST_F(ChatDatabaseWatchTest, MessagesOfOneConversationWithoutThePageLimit) {
    for (int i = 0; i < 205; ++i)
        await(db->upsertMessage(message("bob@example.org", QStringLiteral("m%1").arg(i), i, "x")));
    QList<QList<ChatMessage>> seen;
    ChatWatch watch = db->watchMessages("bob@example.org/phone", [&](const QList<ChatMessage> &list) { seen.append(list); });
    await(db->getMessages("bob@example.org"));
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].size(), 205);
    EXPECT_EQ(seen[0].front().localId, "m204");

    auto newest = seen[0].front();
    newest.retract();
    await(db->upsertMessage(newest));
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].size(), 204);

    // Conversation-only changes and another conversation's messages do not
    // touch the message watch; deleting one of its own messages does.
    await(db->setSessionRead("bob@example.org"));
    await(db->upsertMessage(message("eve@example.org", "e1", 300, "hi")));
    await(db->markIncomingRead("eve@example.org"));
    EXPECT_EQ(seen.size(), 2);
    await(db->deleteMessage("m0"));
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[2].size(), 203);
}

TEST_F(ChatDatabaseWatchTest, NothingArrivesAfterCancelOrDestruction) {
    int cancelledCount = 0;
    int destroyedCount = 0;
    ChatWatch cancelled = db->watchSessions([&](const QList<ChatSession> &) { ++cancelledCount; });
    {
        ChatWatch destroyed = db->watchSessions([&](const QList<ChatSession> &) { ++destroyedCount; });
        await(db->getAllSessions());
    }
    EXPECT_EQ(destroyedCount, 1);
    EXPECT_EQ(cancelledCount, 1);
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isActive());
    await(db->bumpSessionActivity("bob@example.org", 1));
    EXPECT_EQ(cancelledCount, 1);
    EXPECT_EQ(destroyedCount, 1);
}

TEST_F(ChatDatabaseWatchTest, CancelInsideADeliveryDropsTheOnesAlreadyQueued) {
    int count = 0;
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
    EXPECT_EQ(count, 2);
}

TEST_F(ChatDatabaseWatchTest, AHandleMayOutliveTheDatabase) {
    int count = 0;
    ChatWatch watch = db->watchMessages("bob@example.org", [&](const QList<ChatMessage> &) { ++count; });
    close();
    watch.cancel();
    SUCCEED();
}

} // namespace
} // namespace ostrel::testing
