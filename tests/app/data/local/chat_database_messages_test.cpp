/*
 * Covers the single-message side of ChatDatabase: paging, replacing by local id, lookups, read
 * marks, deletion and peer keys. Each test starts with an empty store from the fixture, writes
 * through the public calls and reads back through them, so a check covers both directions. Several
 * calls are given a jid with a resource on purpose, because some of them cut it off and
 * latestTimestamp does not.
 */
#include "chat_database_fixture.h"

namespace ostrel::testing {
namespace {

using ChatDatabaseMessagesTest = ChatDatabaseFixture;

TEST_F(ChatDatabaseMessagesTest, GetMessagesAnswersTheNewest200VisibleOnes) {
    for (int i = 0; i < 260; ++i) {
        auto m = message("bob@example.org", QStringLiteral("m%1").arg(i), 1000 + i, QStringLiteral("text %1").arg(i));
        // Ten of the newest are retracted: they neither show nor use up the page.
        if (i >= 250)
            m.retract();
        await(db->upsertMessage(m));
    }
    // Newer than all of bob's messages, so it would head the page if the query did not filter by
    // conversation.
    await(db->upsertMessage(message("eve@example.org", "other", 5000, "elsewhere")));

    // Of 260 messages, m250 to m259 are retracted, which leaves m0 to m249; the newest 200 of
    // those run from m249 down to m50.
    const auto page = await(db->getMessages("bob@example.org/phone"));
    ASSERT_EQ(page.size(), 200);
    EXPECT_EQ(page.front().localId, "m249");
    EXPECT_EQ(page.back().localId, "m50");
    for (qsizetype i = 1; i < page.size(); ++i)
        EXPECT_GT(page[i - 1].timestamp, page[i].timestamp);
}

TEST_F(ChatDatabaseMessagesTest, AMessageWithAKnownLocalIdReplacesItInAnyConversation) {
    await(db->upsertMessage(message("bob@example.org", "same", 1, "draft", true)));
    const auto first = *await(db->getByLocalId("same"));

    auto edited = message("bob@example.org", "same", 1, "final", true);
    edited.isEdited = true;
    edited.editedAt = 7;
    edited.stanzaId = QStringLiteral("srv-1");
    edited.deliveryStatus = ChatMessage::kDelivered;
    await(db->upsertMessage(edited));

    const auto stored = *await(db->getByLocalId("same"));
    // The row id survives, so the second upsert updated the row in place instead of deleting and
    // inserting it.
    EXPECT_EQ(stored.id, first.id);
    // The message built by hand has no row id yet; copying it lets one comparison cover all the
    // other fields.
    edited.id = first.id;
    EXPECT_EQ(stored, edited);
    EXPECT_EQ(await(db->getMessages("bob@example.org")).size(), 1);
    EXPECT_EQ(sessionOf("bob@example.org")->lastMessage, QStringLiteral("final"));
    EXPECT_EQ(await(db->getByStanzaId("srv-1")), stored);
    EXPECT_FALSE(await(db->getByStanzaId("srv-2")));
}

TEST_F(ChatDatabaseMessagesTest, OptionalFieldsRoundTrip) {
    auto full = message("bob@example.org", "full", 42, "with everything", true);
    full.stanzaId = QStringLiteral("s");
    full.serverTimestamp = 41;
    full.isRead = true;
    full.deliveryStatus = ChatMessage::kDisplayed;
    full.attachmentUrl = QStringLiteral("https://upload.example.org/a.png");
    full.attachmentMime = QStringLiteral("image/png");
    full.replyToLocalId = QStringLiteral("r1");
    full.replyToStanzaId = QStringLiteral("r2");
    full.isEdited = true;
    full.editedAt = 43;
    // Quotes, SQL and an emoji must come back unchanged, which would break if the text were pasted
    // into the statement.
    full.body = QString::fromUtf8("Привет 👋 \"quoted\" '; DROP TABLE ChatMessage; --");
    await(db->upsertMessage(full));
    auto stored = *await(db->getByLocalId("full"));
    full.id = stored.id;
    EXPECT_EQ(stored, full);

    const auto bare = message("bob@example.org", "bare", 44, "");
    await(db->upsertMessage(bare));
    stored = *await(db->getByLocalId("bare"));
    // Fields that were not set must come back as absent, not as empty strings or zero, since
    // callers tell the two apart.
    EXPECT_FALSE(stored.stanzaId);
    EXPECT_FALSE(stored.serverTimestamp);
    EXPECT_FALSE(stored.attachmentUrl);
    EXPECT_FALSE(stored.editedAt);
}

TEST_F(ChatDatabaseMessagesTest, PendingAndSendingLookups) {
    await(db->upsertMessage(message("bob@example.org", "o1", 1, "same text", true)));
    auto confirmed = message("bob@example.org", "o2", 2, "same text", true);
    confirmed.stanzaId = QStringLiteral("srv");
    await(db->upsertMessage(confirmed));
    auto failed = message("eve@example.org", "o3", 3, "x", true);
    failed.deliveryStatus = ChatMessage::kFailed;
    await(db->upsertMessage(failed));
    await(db->upsertMessage(message("eve@example.org", "o4", 4, "y", true)));
    await(db->upsertMessage(message("eve@example.org", "i1", 5, "incoming")));

    // "o1" and "o2" have the same text, but "o2" already has a stanza id and so no longer counts
    // as pending.
    EXPECT_EQ(await(db->findPendingOutgoing("bob@example.org/phone", "same text"))->localId, "o1");
    // The text must match exactly, including letter case.
    EXPECT_FALSE(await(db->findPendingOutgoing("bob@example.org", "Same text")));
    EXPECT_FALSE(await(db->findPendingOutgoing("eve@example.org", "incoming")));

    QStringList sending;
    for (const ChatMessage &m : await(db->getSendingMessages()))
        sending << m.localId;
    // This lookup goes by delivery status, so "o2" is included in spite of its stanza id. The
    // failed "o3" and the incoming "i1" are left out, and the order is oldest first.
    EXPECT_EQ(sending, (QStringList{"o1", "o2", "o4"}));
}

TEST_F(ChatDatabaseMessagesTest, LatestTimestampCountsRetractedAndTakesTheJidAsGiven) {
    EXPECT_FALSE(await(db->latestTimestamp("bob@example.org")));
    await(db->upsertMessage(message("bob@example.org", "a", 100, "a")));
    auto retracted = message("bob@example.org", "b", 300, "b");
    retracted.retract();
    await(db->upsertMessage(retracted));
    // Retracted messages count here although getMessages hides them; otherwise the answer would be
    // 100.
    EXPECT_EQ(await(db->latestTimestamp("bob@example.org")), 300);
    // Nothing is stored under the full jid and this call does not shorten it, so callers must pass
    // the bare one.
    EXPECT_FALSE(await(db->latestTimestamp("bob@example.org/phone")));
}

TEST_F(ChatDatabaseMessagesTest, MarkIncomingReadLeavesOutgoingAndOtherChats) {
    await(db->upsertMessage(message("bob@example.org", "in1", 1, "a")));
    await(db->upsertMessage(message("bob@example.org", "out1", 2, "b", true)));
    await(db->upsertMessage(message("eve@example.org", "in2", 3, "c")));
    // Only "in1" qualifies: "out1" is in the same chat but outgoing, and "in2" belongs to eve.
    await(db->markIncomingRead("bob@example.org/phone"));
    EXPECT_TRUE(await(db->getByLocalId("in1"))->isRead);
    EXPECT_FALSE(await(db->getByLocalId("out1"))->isRead);
    EXPECT_FALSE(await(db->getByLocalId("in2"))->isRead);
}

TEST_F(ChatDatabaseMessagesTest, DeleteMessageKeepsThePreview) {
    await(db->upsertMessage(message("bob@example.org", "a", 1, "first")));
    await(db->upsertMessage(message("bob@example.org", "b", 2, "second")));
    await(db->deleteMessage("b"));
    // Deleting an unknown id is not an error and changes nothing.
    await(db->deleteMessage("never-stored"));
    EXPECT_FALSE(await(db->getByLocalId("b")));
    EXPECT_EQ(await(db->getMessages("bob@example.org")).size(), 1);
    // The session still shows the deleted text, although "first" is the only message left;
    // deletion does not recompute the preview.
    EXPECT_EQ(sessionOf("bob@example.org")->lastMessage, QStringLiteral("second"));
}

TEST_F(ChatDatabaseMessagesTest, PeerKeysAreOnePerBareJid) {
    PeerKey key;
    // The resource is cut off on saving, so a key saved from another device of the same contact
    // replaces this one.
    key.jid = "bob@example.org/phone";
    key.publicKey = QStringLiteral("KEY-1");
    key.lastFetchedAt = 10;
    await(db->savePeerKey(key));
    const auto first = *await(db->getPeerKey("bob@example.org"));
    EXPECT_EQ(first.jid, "bob@example.org");

    key.publicKey = QStringLiteral("KEY-2");
    // The second save overwrites the whole entry: the missing time replaces the stored 10 instead
    // of leaving it in place.
    key.lastFetchedAt = std::nullopt;
    await(db->savePeerKey(key));
    PeerKey other;
    // A peer without a key is stored too, so an entry in the list does not mean that a key is
    // known.
    other.jid = "eve@example.org";
    await(db->savePeerKey(other));

    const auto all = await(db->getAllPeerKeys());
    ASSERT_EQ(all.size(), 2);
    // The same row id as after the first save shows that the key was replaced and not added.
    EXPECT_EQ(all[0].id, first.id);
    EXPECT_EQ(all[0].publicKey, QStringLiteral("KEY-2"));
    EXPECT_FALSE(all[0].lastFetchedAt);
    EXPECT_FALSE(await(db->getPeerKey("nobody@example.org")));
}

} // namespace
} // namespace ostrel::testing
