/*
 * Pins down how the store keeps one conversation row per bare JID, fed by messages, activity
 * bumps, presence updates and direct upserts. Tests write through the fixture's `db`, wait for the
 * operation with `await`, and read the row back with `sessionOf`, which yields an empty optional
 * when there is no row. The repair tests run in a fixed order: close the database, plant rows
 * through `rawStore`, then `reopen` so that the opening code meets them. Much of the checking
 * separates an absent value from an empty one, and the activity time from the preview, which
 * follow different rules.
 */
#include "chat_database_fixture.h"

namespace ostrel::testing {
namespace {

using ChatDatabaseSessionsTest = ChatDatabaseFixture;

TEST_F(ChatDatabaseSessionsTest, AMessageToAFullJidOpensTheBareConversation) {
    await(db->upsertMessage(message("bob@example.org/phone", "m1", 1000, "hello")));

    const auto session = sessionOf("bob@example.org");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->remoteJid, "bob@example.org");
    EXPECT_EQ(session->displayName, QStringLiteral("bob"));
    EXPECT_EQ(session->lastActivityAt, 1000);
    EXPECT_EQ(session->lastMessage, QStringLiteral("hello"));
    EXPECT_FALSE(session->lastMessageFromMe);
    // Storing an incoming message does not count it as unread. The count moves through the third
    // argument of bumpSessionActivity, so whoever stores a message has to report the increase
    // separately.
    EXPECT_EQ(session->unreadCount, 0);

    const auto stored = await(db->getByLocalId("m1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->chatJid, "bob@example.org");
    // The id comes from the store, so a record read back must no longer carry the unsaved marker.
    EXPECT_NE(stored->id, kUnsavedRecordId);
    // Looked up by the full JID, the conversation is the bare one.
    EXPECT_EQ(sessionOf("bob@example.org/desk"), session);
}

TEST_F(ChatDatabaseSessionsTest, AnEmptyFirstMessageOpensNoConversationUntilActivity) {
    await(db->upsertMessage(message("bob@example.org", "m1", 1000, "")));
    EXPECT_FALSE(sessionOf("bob@example.org"));

    // The bump creates the missing row itself, under the bare form of the JID it is given, and
    // takes the display name from the part before the @.
    await(db->bumpSessionActivity("bob@example.org/phone", 1000, 1));
    const auto session = sessionOf("bob@example.org");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->displayName, QStringLiteral("bob"));
    EXPECT_EQ(session->lastActivityAt, 1000);
    EXPECT_EQ(session->unreadCount, 1);
    // No text has been seen, so the preview is absent. That differs from the empty string left
    // behind when a preview existed and its messages were all retracted.
    EXPECT_FALSE(session->lastMessage);
}

TEST_F(ChatDatabaseSessionsTest, RetractingTheNewestMovesThePreviewBackButNotTheActivity) {
    await(db->upsertMessage(message("bob@example.org", "m1", 1000, "first", true)));
    await(db->upsertMessage(message("bob@example.org", "m2", 2000, "second")));

    // A retraction is an ordinary upsert of the stored record. Reading it back first keeps its id
    // and its other fields intact.
    auto newest = *await(db->getByLocalId("m2"));
    newest.retract();
    await(db->upsertMessage(newest));
    auto session = *sessionOf("bob@example.org");
    EXPECT_EQ(session.lastMessage, QStringLiteral("first"));
    EXPECT_TRUE(session.lastMessageFromMe);
    // The preview now comes from m1 at 1000, yet the activity stays at m2's 2000, so retracting a
    // message does not move the conversation down the list.
    EXPECT_EQ(session.lastActivityAt, 2000);

    auto older = *await(db->getByLocalId("m1"));
    older.retract();
    await(db->upsertMessage(older));
    session = *sessionOf("bob@example.org");
    // With no visible message left the preview becomes an empty string, and the from-me flag drops
    // to false although m1 was outgoing.
    EXPECT_EQ(session.lastMessage, QStringLiteral(""));
    EXPECT_FALSE(session.lastMessageFromMe);
    EXPECT_EQ(session.lastActivityAt, 2000);

    // The start-up repair agrees with that preview instead of bringing back
    // the retracted text's empty body or an older one.
    await(db->upsertMessage(message("bob@example.org", "m3", 1500, "middle")));
    // m3 at 1500 is older than the retracted m2 at 2000. A repair that took the newest row by time
    // alone would land on m2, so retracted rows have to be skipped for "middle" to win.
    reopen();
    EXPECT_EQ(sessionOf("bob@example.org")->lastMessage, QStringLiteral("middle"));
}

TEST_F(ChatDatabaseSessionsTest, AnArchivedOlderMessageKeepsTheActivityAndPreview) {
    await(db->upsertMessage(message("bob@example.org", "new", 5000, "recent")));
    // This message is stored second but is older, so the timestamp decides the preview and
    // activity, not the order of arrival.
    await(db->upsertMessage(message("bob@example.org", "old", 1000, "archived")));
    const auto session = *sessionOf("bob@example.org");
    EXPECT_EQ(session.lastActivityAt, 5000);
    EXPECT_EQ(session.lastMessage, QStringLiteral("recent"));
}

TEST_F(ChatDatabaseSessionsTest, ActivityOnlyMovesForwardAndUnreadStaysInRange) {
    await(db->bumpSessionActivity("bob@example.org", 5000, 9998));
    // The time 4000 lies behind 5000 and is ignored, but the unread change in the same call still
    // counts: 9998 + 1 = 9999.
    await(db->bumpSessionActivity("bob@example.org", 4000, 1));
    auto session = *sessionOf("bob@example.org");
    EXPECT_EQ(session.lastActivityAt, 5000);
    EXPECT_EQ(session.unreadCount, 9999);

    // The time moves on to 6000 while the count is already at its ceiling, so one more unread
    // message leaves it at 9999.
    await(db->bumpSessionActivity("bob@example.org", 6000, 1));
    session = *sessionOf("bob@example.org");
    EXPECT_EQ(session.lastActivityAt, 6000);
    EXPECT_EQ(session.unreadCount, 9999);

    // 9999 - 20000 would be negative, so the count stops at 0 instead.
    await(db->bumpSessionActivity("bob@example.org", 6000, -20000));
    EXPECT_EQ(sessionOf("bob@example.org")->unreadCount, 0);
    EXPECT_EQ(await(db->getAllSessions()).size(), 1);
}

TEST_F(ChatDatabaseSessionsTest, UpsertSessionNormalisesAndReplacesTheWholeRecord) {
    ChatSession first;
    first.remoteJid = "bob@example.org/phone";
    first.displayName = "  Bobby ";
    first.lastActivityAt = 10;
    first.isPinned = true;
    await(db->upsertSession(first));
    // The full JID was cut to the bare one before storing, and the spaces around the name were
    // trimmed.
    const auto stored = *sessionOf("bob@example.org");
    EXPECT_EQ(stored.displayName, QStringLiteral("Bobby"));
    EXPECT_TRUE(stored.isPinned);
    EXPECT_FALSE(stored.lastMessage) << "never set, so absent rather than empty";

    ChatSession second;
    second.remoteJid = "bob@example.org";
    // A display name that is itself a JID is shortened to its local part. It differs from the
    // conversation's own JID here, so the "robert" below must come from the name and not from
    // remoteJid.
    second.displayName = "robert@example.org";
    second.lastActivityAt = 20;
    await(db->upsertSession(second));
    const auto sessions = await(db->getAllSessions());
    ASSERT_EQ(sessions.size(), 1);
    // The same id shows that the row was updated in place. The pin is gone because `second` leaves
    // isPinned at its default: an upsert writes the whole record, so callers must start from the
    // stored one to keep its fields.
    EXPECT_EQ(sessions[0].id, stored.id);
    EXPECT_EQ(sessions[0].displayName, QStringLiteral("robert"));
    EXPECT_FALSE(sessions[0].isPinned);
    EXPECT_EQ(sessions[0].lastActivityAt, 20);
}

TEST_F(ChatDatabaseSessionsTest, ConversationsComeNewestFirst) {
    // The times are chosen so that neither the order of insertion nor the alphabet gives the
    // expected b, a, c.
    await(db->bumpSessionActivity("a@example.org", 200));
    await(db->bumpSessionActivity("b@example.org", 300));
    await(db->bumpSessionActivity("c@example.org", 100));
    QStringList order;
    for (const ChatSession &session : await(db->getAllSessions()))
        order << session.remoteJid;
    EXPECT_EQ(order, (QStringList{"b@example.org", "a@example.org", "c@example.org"}));
}

TEST_F(ChatDatabaseSessionsTest, SettersChangeOnlyExistingConversations) {
    // Without a row these setters do nothing. Unlike a bump or a presence update they must not
    // open a conversation.
    await(db->setSessionRead("bob@example.org"));
    await(db->setSessionState("bob@example.org", QStringLiteral("composing")));
    await(db->setSessionMood("bob@example.org", QStringLiteral("happy"), std::nullopt));
    EXPECT_TRUE(await(db->getAllSessions()).isEmpty());

    await(db->bumpSessionActivity("bob@example.org", 100, 5));
    // Read and typing state are set through a full JID and still have to reach the bare
    // conversation.
    await(db->setSessionRead("bob@example.org/phone"));
    await(db->setSessionState("bob@example.org/phone", QStringLiteral("composing")));
    await(db->setSessionMood("bob@example.org", QStringLiteral("happy"), QStringLiteral("sunny day")));
    auto session = *sessionOf("bob@example.org");
    EXPECT_EQ(session.unreadCount, 0);
    EXPECT_EQ(session.chatState, QStringLiteral("composing"));
    EXPECT_EQ(session.mood, QStringLiteral("happy"));
    EXPECT_EQ(session.moodText, QStringLiteral("sunny day"));

    // An empty optional clears the field, and for the mood it clears both the name and the text.
    await(db->setSessionState("bob@example.org", std::nullopt));
    await(db->setSessionMood("bob@example.org", std::nullopt, std::nullopt));
    session = *sessionOf("bob@example.org");
    EXPECT_FALSE(session.chatState);
    EXPECT_FALSE(session.mood);
    EXPECT_FALSE(session.moodText);
}

TEST_F(ChatDatabaseSessionsTest, PresenceKeepsAKnownStatusUntilOfflineOrCleared) {
    // The two flags after the JID are online and clearStatus. Then come show, standardId,
    // statusText, the birthday flag, xstatusDesc and xstatusId, as the checks below confirm field
    // by field.
    await(db->setSessionPresence("bob@example.org/phone", true, false, QStringLiteral("away"), QStringLiteral("lunch"),
                                 QStringLiteral("out to eat"), true, QStringLiteral("cake"), QStringLiteral("food")));
    auto session = *sessionOf("bob@example.org");
    EXPECT_TRUE(session.isOnline);
    EXPECT_EQ(session.show, QStringLiteral("away"));
    EXPECT_EQ(session.standardId, QStringLiteral("lunch"));
    EXPECT_EQ(session.statusText, QStringLiteral("out to eat"));
    EXPECT_TRUE(session.xstatusBirthday);
    EXPECT_EQ(session.xstatusDesc, QStringLiteral("cake"));
    EXPECT_EQ(session.xstatusId, QStringLiteral("food"));
    const ChatSession withStatus = session;

    // Availability only: the status stays.
    await(db->setSessionPresence("bob@example.org", true, false, std::nullopt, std::nullopt, QStringLiteral(""), false,
                                 QStringLiteral(""), std::nullopt));
    EXPECT_EQ(*sessionOf("bob@example.org"), withStatus);

    // A new status replaces every status field; absent ones clear.
    await(db->setSessionPresence("bob@example.org", true, false, std::nullopt, std::nullopt, QStringLiteral("busy"),
                                 false, std::nullopt, std::nullopt));
    session = *sessionOf("bob@example.org");
    EXPECT_EQ(session.statusText, QStringLiteral("busy"));
    EXPECT_FALSE(session.show);
    EXPECT_FALSE(session.standardId);
    EXPECT_FALSE(session.xstatusBirthday);

    // clearStatus wipes the status but not the typing state.
    await(db->setSessionState("bob@example.org", QStringLiteral("composing")));
    // clearStatus wins over a status sent in the same call: the "dnd" given here is dropped, and
    // the earlier "busy" goes with it.
    await(db->setSessionPresence("bob@example.org", true, true, QStringLiteral("dnd"), std::nullopt, std::nullopt,
                                 false, std::nullopt, std::nullopt));
    session = *sessionOf("bob@example.org");
    EXPECT_TRUE(session.isOnline);
    EXPECT_FALSE(session.show);
    EXPECT_FALSE(session.statusText);
    EXPECT_EQ(session.chatState, QStringLiteral("composing"));

    // Offline clears status and typing.
    await(db->setSessionPresence("bob@example.org", true, false, QStringLiteral("xa"), std::nullopt,
                                 QStringLiteral("gone"), false, std::nullopt, std::nullopt));
    await(db->setSessionPresence("bob@example.org", false, false, std::nullopt, std::nullopt, std::nullopt, false,
                                 std::nullopt, std::nullopt));
    session = *sessionOf("bob@example.org");
    EXPECT_FALSE(session.isOnline);
    EXPECT_FALSE(session.show);
    EXPECT_FALSE(session.statusText);
    EXPECT_FALSE(session.chatState);
}

TEST_F(ChatDatabaseSessionsTest, PresenceOfAStrangerCreatesTheConversation) {
    await(db->setSessionPresence("carol@example.org/x", true, false, std::nullopt, std::nullopt, std::nullopt, false,
                                 std::nullopt, std::nullopt));
    const auto session = sessionOf("carol@example.org");
    ASSERT_TRUE(session);
    EXPECT_TRUE(session->isOnline);
    // Presence gives the new row no display name, whereas a message or a bump derives one from the
    // JID.
    EXPECT_FALSE(session->displayName);
    // The call passes no time, yet the new row gets a positive activity time.
    EXPECT_GT(session->lastActivityAt, 0);
}

TEST_F(ChatDatabaseSessionsTest, TypingStatesDoNotSurviveAReopen) {
    await(db->bumpSessionActivity("a@example.org", 1));
    await(db->bumpSessionActivity("b@example.org", 2));
    await(db->setSessionState("a@example.org", QStringLiteral("composing")));
    await(db->setSessionState("b@example.org", QStringLiteral("paused")));
    reopen();
    EXPECT_FALSE(sessionOf("a@example.org")->chatState);
    // Just "composing" is dropped on opening; "paused" survives the reopen.
    EXPECT_EQ(sessionOf("b@example.org")->chatState, QStringLiteral("paused"));

    await(db->setSessionState("a@example.org", QStringLiteral("composing")));
    // The same clean-up can be asked for on an open database, without a restart.
    await(db->clearStaleComposing());
    EXPECT_FALSE(sessionOf("a@example.org")->chatState);
}

TEST_F(ChatDatabaseSessionsTest, RepairsLeaveOneConversationPerBareJid) {
    await(db->bumpSessionActivity("bob@example.org", 100, 2));
    await(db->upsertMessage(message("bob@example.org", "keep", 100, "kept")));
    close();
    {
        // Rows that older releases could leave behind: a domain and a full JID as keys.
        auto raw = rawStore();
        // Three keys are not valid conversations: a bare domain, a full JID beside bob's bare one,
        // and the account's own full JID, which is passed to cleanupSessions below. Messages d1
        // and f1 hang on the first two.
        raw->execute("INSERT INTO ChatSession (remoteJid, lastActivityAt) VALUES ('example.org', 50);"
                     "INSERT INTO ChatSession (remoteJid, lastActivityAt, isOnline) VALUES ('bob@example.org/res', 70, 1);"
                     "INSERT INTO ChatSession (remoteJid, lastActivityAt) VALUES ('me@example.org/desk', 70);"
                     "INSERT INTO ChatMessage (chatJid, localId, body) VALUES ('example.org', 'd1', 'x');"
                     "INSERT INTO ChatMessage (chatJid, localId, body) VALUES ('bob@example.org/res', 'f1', 'y');");
    }
    reopen();

    // The checks look at the combined result of the reopen and these two calls, so they do not
    // tell which step removed which row.
    await(db->cleanupSessions("me@example.org/desk"));
    await(db->dedupeSessions());

    QStringList keys;
    for (const ChatSession &session : await(db->getAllSessions()))
        keys << session.remoteJid;
    EXPECT_EQ(keys, (QStringList{"bob@example.org"}));
    // Bob's own row keeps its 2 unread messages; removing the full-JID row beside it does not
    // reset them.
    EXPECT_EQ(sessionOf("bob@example.org")->unreadCount, 2);
    // Messages under the bad keys are removed with them rather than moved to the bare
    // conversation, while the message stored under the bare key stays.
    EXPECT_FALSE(await(db->getByLocalId("d1")));
    EXPECT_FALSE(await(db->getByLocalId("f1")));
    EXPECT_TRUE(await(db->getByLocalId("keep")));
}

TEST_F(ChatDatabaseSessionsTest, OpeningRepairsLabelsAndPreviews) {
    close();
    {
        auto raw = rawStore();
        // Bob's row has its own JID as label and a preview that matches no message. Eve's label is
        // padded with spaces, and she has no messages at all.
        raw->execute("INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, lastMessage)"
                     " VALUES ('bob@example.org', 'bob@example.org', 10, 'stale');"
                     "INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt) VALUES ('eve@example.org', '  Eve ', 5);"
                     "INSERT INTO ChatMessage (chatJid, localId, body, timestamp, isOutgoing)"
                     " VALUES ('bob@example.org', 'a', 'older', 1, 0), ('bob@example.org', 'b', 'newest', 2, 1);");
    }
    reopen();
    const auto bob = *sessionOf("bob@example.org");
    EXPECT_EQ(bob.displayName, QStringLiteral("bob"));
    EXPECT_EQ(bob.lastMessage, QStringLiteral("newest"));
    EXPECT_TRUE(bob.lastMessageFromMe);
    // The repair rebuilds the preview from message "b" at time 2 but leaves the recorded activity
    // at 10.
    EXPECT_EQ(bob.lastActivityAt, 10);
    const auto eve = *sessionOf("eve@example.org");
    EXPECT_EQ(eve.displayName, QStringLiteral("Eve"));
    // With no messages to draw on, the repair leaves the preview absent rather than empty.
    EXPECT_FALSE(eve.lastMessage);
}

TEST_F(ChatDatabaseSessionsTest, DeleteChatRemovesTheConversationAndItsMessagesOnly) {
    await(db->upsertMessage(message("bob@example.org", "b1", 1, "hi")));
    await(db->upsertMessage(message("bob@example.org", "b2", 2, "there")));
    await(db->upsertMessage(message("eve@example.org", "e1", 3, "hey")));
    // The full JID has to reach both the bare conversation and the messages filed under it.
    await(db->deleteChat("bob@example.org/phone"));
    EXPECT_FALSE(sessionOf("bob@example.org"));
    EXPECT_TRUE(await(db->getMessages("bob@example.org")).isEmpty());
    EXPECT_TRUE(sessionOf("eve@example.org"));
    EXPECT_EQ(await(db->getMessages("eve@example.org")).size(), 1);
}

} // namespace
} // namespace ostrel::testing
