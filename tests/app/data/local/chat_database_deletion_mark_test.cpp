#include "chat_database_fixture.h"

#include <QDateTime>
#include <QThread>

namespace ostrel::testing {
namespace {

const QString kBob = QStringLiteral("bob@example.org");
const QString kEve = QStringLiteral("eve@example.org");

class ChatDatabaseDeletionMarkTest : public ChatDatabaseFixture {
protected:
    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }

    // A message as the archive hands it out: its time is the archive's stamp,
    // or the time of receipt when the archive gave none.
    static ChatMessage archived(const QString &chatJid, const QString &localId, std::optional<qint64> stamp,
                                const QString &body) {
        ChatMessage m = message(chatJid, localId, stamp.value_or(now()), body);
        m.serverTimestamp = stamp;
        m.stanzaId = QStringLiteral("srv-") + localId;
        return m;
    }

    QStringList bodiesOf(const QString &jid) {
        QStringList bodies;
        for (const ChatMessage &m : await(db->getMessages(jid)))
            bodies.append(m.body);
        return bodies;
    }

    // Deletes bob's conversation and answers the mark it got.
    qint64 deleteBob() {
        const qint64 before = now();
        await(db->deleteChat(kBob + QStringLiteral("/phone")));
        const qint64 after = now();
        const auto mark = await(db->deletionMark(kBob));
        EXPECT_TRUE(mark);
        EXPECT_GE(mark.value_or(0), before);
        EXPECT_LE(mark.value_or(0), after);
        return mark.value_or(0);
    }
};

TEST_F(ChatDatabaseDeletionMarkTest, ANeverDeletedConversationTakesEveryArchivedMessage) {
    EXPECT_FALSE(await(db->deletionMark(kBob)));
    EXPECT_TRUE(await(db->upsertArchivedMessage(archived(kBob, "old", 1000, "old"))));
    EXPECT_TRUE(await(db->upsertArchivedMessage(archived(kBob, "unstamped", std::nullopt, "unstamped"))));
    EXPECT_EQ(bodiesOf(kBob).size(), 2);
    EXPECT_EQ(sessionOf(kBob)->lastMessage, QStringLiteral("unstamped"));
}

TEST_F(ChatDatabaseDeletionMarkTest, ArchivedMessagesFromBeforeTheDeletionStayDeletedAcrossARestart) {
    await(db->upsertMessage(message(kBob, "b1", 1000, "hello")));
    await(db->upsertMessage(message(kEve, "e1", 1000, "hey")));
    const qint64 mark = deleteBob();
    EXPECT_FALSE(sessionOf(kBob));

    struct Case {
        const char *localId;
        std::optional<qint64> stamp;
    };
    // What a full archive sync hands back: the deleted message itself, one
    // stamped at the moment of deletion, and one the archive gave no stamp.
    for (const Case &c : {Case{"b1", 1000}, Case{"at-mark", mark}, Case{"unstamped", std::nullopt}}) {
        EXPECT_FALSE(await(db->upsertArchivedMessage(archived(kBob, c.localId, c.stamp, "old"))))
            << c.localId;
    }
    EXPECT_FALSE(sessionOf(kBob));
    EXPECT_TRUE(bodiesOf(kBob).isEmpty());
    // Other conversations are not affected.
    EXPECT_TRUE(await(db->upsertArchivedMessage(archived(kEve, "e0", 500, "earlier"))));

    reopen();
    EXPECT_EQ(await(db->deletionMark(kBob)).value_or(-1), mark);
    EXPECT_FALSE(await(db->upsertArchivedMessage(archived(kBob, "b1", 1000, "hello"))));
    EXPECT_FALSE(sessionOf(kBob));

    // A newer message starts the conversation again; the mark stays, so the
    // next sync still leaves the old ones out.
    EXPECT_TRUE(await(db->upsertArchivedMessage(archived(kBob, "b2", mark + 1, "newer"))));
    EXPECT_FALSE(await(db->upsertArchivedMessage(archived(kBob, "b1", 1000, "hello"))));
    EXPECT_EQ(bodiesOf(kBob), QStringList{QStringLiteral("newer")});
    const auto bob = sessionOf(kBob);
    ASSERT_TRUE(bob);
    EXPECT_EQ(bob->lastMessage, QStringLiteral("newer"));
    EXPECT_EQ(bob->lastActivityAt, mark + 1);
}

TEST_F(ChatDatabaseDeletionMarkTest, LiveMessagesAreStoredWhateverTheirTime) {
    deleteBob();
    // A message delivered live (an offline message with an old stamp, say)
    // was never on screen here: it starts the conversation again.
    await(db->upsertMessage(message(kBob, "live", 1000, "while away")));
    EXPECT_EQ(bodiesOf(kBob), QStringList{QStringLiteral("while away")});
    EXPECT_TRUE(sessionOf(kBob));
}

TEST_F(ChatDatabaseDeletionMarkTest, DeletingAgainMovesTheMark) {
    const qint64 first = deleteBob();
    EXPECT_TRUE(await(db->upsertArchivedMessage(archived(kBob, "b2", first + 1, "newer"))));
    while (now() <= first + 1)
        QThread::msleep(1);
    const qint64 second = deleteBob();
    EXPECT_GT(second, first + 1);
    EXPECT_FALSE(await(db->upsertArchivedMessage(archived(kBob, "b2", first + 1, "newer"))));
    EXPECT_FALSE(sessionOf(kBob));
    EXPECT_TRUE(await(db->upsertArchivedMessage(archived(kBob, "b3", second + 1, "newest"))));
    EXPECT_EQ(bodiesOf(kBob), QStringList{QStringLiteral("newest")});
}

} // namespace
} // namespace ostrel::testing
