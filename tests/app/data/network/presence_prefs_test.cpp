/*
 * Checks how PresenceStore turns a StoredPresence into JSON under one key and back, using an
 * in-memory store whose entries the tests can read, plant or make fail. Saving writes the whole
 * presence as one value, and loading falls back to the empty presence when that value is missing,
 * unusable or refused. Failures end up in the log and not with the caller. The last test leaves
 * storage aside and covers OwnPresence, which exchanges the same five fields through loadFrom and
 * snapshot.
 */
#include "data/local/in_memory_secure_store.h"
#include "data/network/presence_prefs.h"
#include "run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::runTask;

class PresenceStoreTest : public ::testing::Test {
protected:
    InMemorySecureStore secureStore;
    QStringList logLines;
    // Declared after the secure store and the log lines, because members are built in this order
    // and the store is given both.
    PresenceStore store{secureStore, [this](const QString &line) { logLines.append(line); }};

    // Gives an empty object when the key is absent or the text is not a JSON object, so a failed
    // save shows up as a mismatch.
    QJsonObject storedObject() const {
        return QJsonDocument::fromJson(secureStore.entries.value("ostrel_own_presence_v2").toUtf8()).object();
    }
};

// Every field is set, with Cyrillic and quotes among them, so a field that is dropped or badly
// escaped breaks equality.
const StoredPresence fullPresence{QString("lunch"), QString("Пью кофе"), true, QString("status_015"),
                                  QString("с \"молоком\"")};

TEST_F(PresenceStoreTest, SavedPresenceLoadsBackEqual) {
    runTask(store.save(fullPresence));
    EXPECT_EQ(logLines, QStringList{"[PresenceStore] save OK"});

    PresenceStore afterRestart(secureStore, [](const QString &) {});
    EXPECT_EQ(runTask(afterRestart.load()), fullPresence);
}

TEST_F(PresenceStoreTest, StoresOnlyTheMembersThatAreSet) {
    runTask(store.save(fullPresence));
    EXPECT_EQ(storedObject(), (QJsonObject{{"standardId", "lunch"},
                                            {"xStatus", "Пью кофе"},
                                            {"birthday", true},
                                            {"xstatusId", "status_015"},
                                            {"xstatusDesc", "с \"молоком\""}}));

    // Saving replaces the earlier value and does not merge: the four other members from the full
    // presence are gone, and a false birthday is left out like an unset string.
    runTask(store.save(StoredPresence{.standardId = QString("away")}));
    EXPECT_EQ(secureStore.entries.value("ostrel_own_presence_v2"), R"({"standardId":"away"})");

    // An empty presence is stored as an empty object; the entry itself stays.
    runTask(store.save(StoredPresence{}));
    EXPECT_EQ(secureStore.entries.value("ostrel_own_presence_v2"), "{}");
}

// A string member of the wrong type spoils the whole value: with standardId 5, the valid xStatus
// is dropped too. A birthday that is not a boolean merely counts as false, so "dnd" survives
// beside "true" in quotes. Null counts as unset, and unknown members are ignored.
TEST_F(PresenceStoreTest, UnusableStoredValuesLoadAsTheEmptyPresence) {
    const std::vector<std::pair<QString, StoredPresence>> cases{
        {"", StoredPresence{}},
        {"not json", StoredPresence{}},
        {"[\"lunch\"]", StoredPresence{}},
        {R"({"standardId": 5, "xStatus": "Сплю"})", StoredPresence{}},
        {R"({"xstatusDesc": {"text": "x"}})", StoredPresence{}},
        {R"({"standardId": "dnd", "birthday": "true"})", StoredPresence{.standardId = QString("dnd")}},
        {R"({"birthday": 1})", StoredPresence{}},
        {R"({"birthday": true})", StoredPresence{.birthday = true}},
        {R"({"standardId": null, "xStatus": "Сплю", "extra": [1]})", StoredPresence{.xStatus = QString("Сплю")}},
    };
    for (const auto &[text, expected] : cases) {
        secureStore.entries.insert("ostrel_own_presence_v2", text);
        EXPECT_EQ(runTask(store.load()), expected) << text.toStdString();
    }
    // Unusable text is not logged as a failure; that is kept for a store that refuses.
    EXPECT_TRUE(logLines.isEmpty()) << logLines.join('\n').toStdString();
}

TEST_F(PresenceStoreTest, NothingStoredLoadsAsTheEmptyPresence) {
    EXPECT_EQ(runTask(store.load()), StoredPresence{});
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(PresenceStoreTest, FailuresAreLoggedAndSwallowed) {
    // A good value is planted first, so the empty result below can come only from the refused
    // read.
    secureStore.entries.insert("ostrel_own_presence_v2", PresenceStore::encode(fullPresence));
    secureStore.failReads = true;
    secureStore.failWrites = true;

    EXPECT_EQ(runTask(store.load()), StoredPresence{});
    EXPECT_NO_THROW(runTask(store.save(fullPresence)));
    EXPECT_EQ(logLines, (QStringList{"[PresenceStore] load FAILED: read refused",
                                     "[PresenceStore] save FAILED: write refused"}));
}

TEST(OwnPresenceTest, SnapshotAndLoadFromCarryAllFiveFields) {
    OwnPresence own;
    EXPECT_EQ(own.snapshot(), StoredPresence{});

    own.loadFrom(fullPresence);
    EXPECT_EQ(own.snapshot(), fullPresence);

    own.xStatus.reset();
    own.birthday = false;
    const StoredPresence changed = own.snapshot();
    EXPECT_EQ(changed.xStatus, std::nullopt);
    EXPECT_FALSE(changed.birthday);
    EXPECT_EQ(changed.standardId, fullPresence.standardId);
    EXPECT_EQ(fullPresence.xStatus, QString("Пью кофе")); // the snapshot was a copy

    // Loading the empty presence clears the fields that were still set, such as standardId, so
    // loadFrom replaces and does not merge.
    own.loadFrom(StoredPresence{});
    EXPECT_EQ(own.snapshot(), StoredPresence{});
}

} // namespace
} // namespace ostrel
