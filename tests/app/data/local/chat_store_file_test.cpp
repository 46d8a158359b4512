/*
 * Checks how opening a chat store treats what it finds on disk: no file yet, an older version,
 * something that is no database, a damaged database, or one from a newer release. The tests switch
 * between two views of the same file, the ChatDatabase opened by reopen() and a raw SQLite
 * connection from rawStore(), and let go of one before taking the other. Results are read from the
 * schema table, the version number or the plain bytes. The last test uses a freshly created store
 * to check the schema's unique keys with raw SQL.
 */
#include "chat_database_fixture.h"

#include "data/local/chat_store_schema.h"

#include <QFile>

namespace ostrel::testing {
namespace {

class ChatStoreFileTest : public ChatDatabaseFixture {
protected:
    // A failed ASSERT in SetUp makes googletest skip the test body, so no test goes on without a
    // usable directory.
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }

    // WriteOnly truncates, so the content replaces whatever the store file held. The QFile closes,
    // and so flushes, when it goes out of scope, before the caller opens the store. A failed
    // ASSERT leaves only this helper; the calling test runs on.
    void writeFile(const QByteArray &content) {
        QFile file(storeFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened reads as empty, the same as an empty file.
    QByteArray readFile() {
        QFile file(storeFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Opening must fail, name the store file, and leave it as it was.
    void expectRefusedAndUntouched(const char *reasonFragment) {
        // Taken before the attempt, so that a write made while opening shows up in the comparison
        // at the end.
        const QByteArray before = readFile();
        try {
            reopen();
            // FAIL() returns from the helper, so the byte comparison is skipped when the store did
            // open. An exception of another type is not caught here and fails the test as a whole.
            FAIL() << "opened a store that should be refused";
        } catch (const ChatDatabaseError &error) {
            const QString message = QString::fromUtf8(error.what());
            EXPECT_TRUE(message.contains(storeFile())) << error.what();
            EXPECT_TRUE(message.contains(QString::fromUtf8(reasonFragment))) << error.what();
        }
        EXPECT_EQ(readFile(), before);
    }

    static int userVersion(SqliteDatabase &raw) { return ChatStoreSchema::versionOf(raw); }

    static bool hasIndex(SqliteDatabase &raw, const char *name) { return hasObject(raw, "index", name); }
    static bool hasTable(SqliteDatabase &raw, const char *name) { return hasObject(raw, "table", name); }

    // SQLite lists its tables and indexes in sqlite_master, where a name of one type occurs at
    // most once, so the count is 0 or 1. The result is read before reset(), which ends the row;
    // without the reset the half-read SELECT would keep its read transaction open on the
    // connection.
    static bool hasObject(SqliteDatabase &raw, const char *type, const char *name) {
        auto &query = raw.statement("SELECT count(*) FROM sqlite_master WHERE type = ?1 AND name = ?2");
        query.bind(1, QString::fromUtf8(type));
        query.bind(2, QString::fromUtf8(name));
        query.step();
        const bool found = query.integer(0) == 1;
        query.reset();
        return found;
    }
};

TEST_F(ChatStoreFileTest, ANewStoreIsCreatedAtTheCurrentVersion) {
    reopen();
    EXPECT_EQ(db->storeFilePath(), storeFile());
    // The side file lies next to the store and takes its name from the store name, not from the
    // store's file name.
    EXPECT_EQ(db->sideFilePath(), directory.path() + "/" + kStoreName + "_ui.json");
    close();
    auto raw = rawStore();
    EXPECT_EQ(userVersion(*raw), ChatStoreSchema::currentVersion());
    EXPECT_TRUE(hasIndex(*raw, "ChatMessage_chatJid_timestamp"));
}

TEST_F(ChatStoreFileTest, OpeningCreatesAMissingDirectory) {
    // Two levels deep, so creating just the last directory would not be enough. open() is called
    // directly because reopen() works on the fixture's own directory.
    const QString nested = directory.filePath("profiles/work");
    auto opened = runTask(ChatDatabase::open(nested, kStoreName, secrets));
    EXPECT_TRUE(QFile::exists(opened->storeFilePath()));
}

TEST_F(ChatStoreFileTest, AnOlderStoreIsUpgradedInPlaceWithItsData) {
    {
        // The block ends the raw connection before reopen() takes the file. Passing 1 to upgrade()
        // stops the schema at the first version, which gives a genuine old layout to start from.
        auto raw = rawStore();
        ChatStoreSchema::upgrade(*raw, 1);
        raw->execute("INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, lastMessage)"
                     " VALUES ('bob@example.org', 'bob', 20, 'two');"
                     "INSERT INTO ChatMessage (chatJid, localId, body, timestamp)"
                     " VALUES ('bob@example.org', 'm1', 'one', 10), ('bob@example.org', 'm2', 'two', 20);");
        // Proves that the starting point is old: without these two checks the test could pass with
        // no upgrade having taken place.
        ASSERT_EQ(userVersion(*raw), 1);
        ASSERT_TRUE(hasIndex(*raw, "ChatMessage_chatJid"));
    }
    reopen();
    const auto page = await(db->getMessages("bob@example.org"));
    ASSERT_EQ(page.size(), 2);
    // Pages come newest first, so m2 at time 20 stands before m1 at time 10.
    EXPECT_EQ(page[0].localId, "m2");
    EXPECT_EQ(sessionOf("bob@example.org")->lastMessage, QStringLiteral("two"));
    // A write after the upgrade shows that the converted tables take new rows, not only that the
    // old ones can be read.
    await(db->upsertMessage(message("bob@example.org", "m3", 30, "three")));
    close();

    auto raw = rawStore();
    EXPECT_EQ(userVersion(*raw), ChatStoreSchema::currentVersion());
    EXPECT_TRUE(hasIndex(*raw, "ChatMessage_chatJid_timestamp"));
    EXPECT_TRUE(hasIndex(*raw, "ChatMessage_stanzaId"));
    // The index on chatJid alone must be gone, since the one on chatJid and timestamp takes its
    // place.
    EXPECT_FALSE(hasIndex(*raw, "ChatMessage_chatJid"));
    EXPECT_TRUE(hasTable(*raw, "ChatDeletionMark"));
}

TEST_F(ChatStoreFileTest, AFileThatIsNoDatabaseIsLeftForRecovery) {
    // 512 times 28 characters gives 14336 bytes, well beyond the 100 bytes of a SQLite header. The
    // text does not begin with SQLite's signature, which is what makes SQLite report that this is
    // no database.
    QByteArray garbage;
    for (int i = 0; i < 512; ++i)
        garbage += "this is not a database page ";
    writeFile(garbage);
    expectRefusedAndUntouched("not a database");
}

TEST_F(ChatStoreFileTest, ADamagedDatabaseIsLeftForRecovery) {
    reopen();
    // 200 bodies of 200 characters are at least 40000 bytes of text, so the file is sure to reach
    // past the range overwritten below.
    for (int i = 0; i < 200; ++i)
        await(db->upsertMessage(message("bob@example.org", QStringLiteral("m%1").arg(i), i, QString(200, 'x'))));
    close();
    // Keep the SQLite header, destroy the schema page and what follows.
    QByteArray content = readFile();
    // The loop below writes up to index 8191, so the content must be longer than that.
    ASSERT_GT(content.size(), 8192);
    // Bytes 0 to 99 are the database header. With it intact SQLite still takes the file for a
    // database and fails only when it reads the schema behind it, which gives another error than
    // the garbage file above.
    for (qsizetype i = 100; i < 8192; ++i)
        content[i] = char(0xA5);
    writeFile(content);
    expectRefusedAndUntouched("malformed");
}

TEST_F(ChatStoreFileTest, AStoreFromANewerReleaseIsNotTouched) {
    {
        auto raw = rawStore();
        // The version number alone marks the store as newer; 99 has to stay above currentVersion()
        // for this test to mean anything.
        raw->execute("CREATE TABLE Future (x); PRAGMA user_version = 99;");
    }
    expectRefusedAndUntouched("newer");
}

TEST_F(ChatStoreFileTest, UniqueKeysReplaceTheHolderOnConflict) {
    // Opening once creates the current schema; everything after it goes past ChatDatabase.
    reopen();
    close();
    auto raw = rawStore();
    struct Case {
        const char *first;
        const char *second;
        const char *count;
        const char *survivor;
    };
    // Each pair inserts id 1 and then id 2 under the same key. A plain unique key would make the
    // second insert fail; here it must succeed, remove row 1 and leave one row, with id 2.
    const Case cases[] = {
        {"INSERT INTO ChatSession (id, remoteJid, lastActivityAt) VALUES (1, 'a@x', 1)",
         "INSERT INTO ChatSession (id, remoteJid, lastActivityAt) VALUES (2, 'a@x', 2)",
         "SELECT count(*) FROM ChatSession WHERE remoteJid = 'a@x'", "SELECT id FROM ChatSession"},
        {"INSERT INTO PeerKey (id, jid) VALUES (1, 'a@x')", "INSERT INTO PeerKey (id, jid) VALUES (2, 'a@x')",
         "SELECT count(*) FROM PeerKey WHERE jid = 'a@x'", "SELECT id FROM PeerKey"},
        {"INSERT INTO MyKey (id, jid) VALUES (1, 'a@x')", "INSERT INTO MyKey (id, jid) VALUES (2, 'a@x')",
         "SELECT count(*) FROM MyKey WHERE jid = 'a@x'", "SELECT id FROM MyKey"},
    };
    for (const Case &c : cases) {
        raw->execute(c.first);
        raw->execute(c.second);
        auto &count = raw->statement(c.count);
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), 1) << c.first;
        count.reset();
        auto &survivor = raw->statement(c.survivor);
        ASSERT_TRUE(survivor.step());
        EXPECT_EQ(survivor.integer(0), 2) << c.first;
        survivor.reset();
    }
    // Keys differing only in case are different keys.
    raw->execute("INSERT INTO ChatSession (remoteJid, lastActivityAt) VALUES ('A@x', 3)");
    // The first case left one session, 'a@x' with id 2, and 'A@x' makes two. If the key ignored
    // case, the insert would have replaced that row and the count would be 1.
    auto &all = raw->statement("SELECT count(*) FROM ChatSession");
    all.step();
    EXPECT_EQ(all.integer(0), 2);
    all.reset();
}

} // namespace
} // namespace ostrel::testing
