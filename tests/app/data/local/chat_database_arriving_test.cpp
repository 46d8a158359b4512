/*
 * Feeds batches to takeArrivingMessages and checks how they merge with what is already stored. The
 * first test seeds three rows and then sends one batch that hits a different merge case with each
 * message, watching the session list to count commits. The second sends a live message twice and
 * then an older archived one, to see what reaches the unread count and the preview.
 */
#include "chat_database_fixture.h"

namespace ostrel::testing {
namespace {

using ChatDatabaseArrivingTest = ChatDatabaseFixture;

ArrivingMessage archived(ChatMessage message, std::optional<QString> originId = std::nullopt) {
    message.deliveryStatus = ChatMessage::kDelivered;
    // Has to come before the return, which moves the message away.
    message.serverTimestamp = message.timestamp;
    return ArrivingMessage{.message = std::move(message), .originId = std::move(originId), .fromArchive = true};
}

TEST_F(ChatDatabaseArrivingTest, ABatchMergesEveryMessageInOneTransaction) {
    // Held already: an own message still sending, one of bob's, and a retracted one.
    await(db->upsertMessage(message("bob@example.org", "mine", 100, "see you", true)));
    await(db->upsertMessage(message("bob@example.org", "b1", 110, "helo")));
    ChatMessage gone = message("bob@example.org", "b2", 120, "oops");
    gone.retract();
    await(db->upsertMessage(gone));
    QList<QList<ChatSession>> seen;
    ChatWatch watch = db->watchSessions([&](const QList<ChatSession> &list) { seen.append(list); });
    // Waiting for another query gives the watch time to deliver its first list, so the count below
    // starts from a known 1.
    await(db->getAllSessions());
    ASSERT_EQ(seen.size(), 1);

    // The server's copy of the own message has another id, a timestamp one later and no origin id.
    // It still has to land on the pending row "mine", which keeps its local id and takes over the
    // stanza id and delivered status.
    ChatMessage serverCopy = message("bob@example.org", "server-copy-id", 101, "see you", true);
    serverCopy.stanzaId = QStringLiteral("s-mine");
    ChatMessage corrected = message("bob@example.org", "b1", 110, "hello");
    // New text for a retracted message must not bring it back.
    ChatMessage revived = message("bob@example.org", "b2", 120, "oops again");
    await(db->takeArrivingMessages({
        archived(serverCopy),
        archived(corrected, QStringLiteral("b1")),
        archived(revived, QStringLiteral("b2")),
        archived(message("bob@example.org", "n2", 300, "newest")),
        archived(message("bob@example.org", "n1", 50, "oldest")),
        archived(message("bob@example.org", "n2", 300, "newest")), // the same page twice
    }));

    // One call is the initial list and one the batch; a commit per message would give more.
    EXPECT_EQ(seen.size(), 2) << "one commit for the whole batch";
    const auto messages = await(db->getMessages("bob@example.org"));
    QStringList ids;
    for (const ChatMessage &m : messages)
        ids << m.localId + u'=' + m.body;
    // Newest first: "n2" appears once although it was sent twice, and "b2" is missing because it
    // stays retracted.
    EXPECT_EQ(ids, (QStringList{"n2=newest", "b1=hello", "mine=see you", "n1=oldest"}));
    const auto mine = await(db->getByLocalId("mine"));
    EXPECT_EQ(mine->deliveryStatus, ChatMessage::kDelivered);
    EXPECT_EQ(mine->stanzaId, QStringLiteral("s-mine"));
    EXPECT_TRUE(await(db->getByLocalId("b1"))->isEdited);
    EXPECT_TRUE(await(db->getByLocalId("b2"))->isRetracted);
    // "newest" was not the last new message in the batch ("oldest" came after it), so the preview
    // goes by time and not by arrival.
    EXPECT_EQ(sessionOf("bob@example.org")->lastMessage, QStringLiteral("newest"));
}

TEST_F(ChatDatabaseArrivingTest, ALiveMessageCountsAsUnreadOnceAndAnArchivedOneNever) {
    await(db->takeArrivingMessages({ArrivingMessage{.message = message("eve@example.org", "l1", 100, "live"),
                                                    .originId = QStringLiteral("l1"),
                                                    .unreadDelta = 1}}));
    // The same message again, as after a redelivery: its unreadDelta of 1 must not be added a
    // second time.
    await(db->takeArrivingMessages({ArrivingMessage{.message = message("eve@example.org", "l1", 100, "live"),
                                                    .originId = QStringLiteral("l1"),
                                                    .unreadDelta = 1}}));
    await(db->takeArrivingMessages({archived(message("eve@example.org", "a1", 50, "archived"))}));
    const auto session = sessionOf("eve@example.org");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->unreadCount, 1);
    EXPECT_EQ(session->lastMessage, QStringLiteral("live"));
    EXPECT_EQ(await(db->getMessages("eve@example.org")).size(), 2);
}

} // namespace
} // namespace ostrel::testing
