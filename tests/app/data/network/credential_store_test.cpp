/*
 * Checks how login credentials are kept as one JSON item in a secure store, and which log line
 * each step leaves. The tests save through CredentialStore or plant text directly in the in-memory
 * store, then load it back and compare both result and log. Loading never passes a failure on:
 * lookup() tells the reasons apart and load() reduces them to credentials or none. Saving and
 * clearing do throw, so the caller learns that the store was not changed.
 */
#include "data/local/in_memory_secure_store.h"
#include "data/network/credential_store.h"
#include "run_task.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ostrel {
namespace {

using testing::runTask;

class CredentialStoreTest : public ::testing::Test {
protected:
    // Declared before the store that refers to it, as members are built in this order and
    // destroyed in reverse.
    InMemorySecureStore secureStore;
    QStringList logLines;
    CredentialStore store{secureStore, [this](const QString &line) { logLines.append(line); }};

    // Goes past save(), so that a test can plant text that save() would not write.
    void storeRaw(const QString &text) { secureStore.entries.insert("ostrel_credentials_v2", text); }
};

// The quote and the line break have to be escaped in JSON, and the umlaut takes more than one byte
// in UTF-8, so an error in either step changes the password.
const StoredCredentials alice{"alice@example.org", "pa\"ss wörd\n", "xmpp.example.org"};

TEST_F(CredentialStoreTest, SavedCredentialsLoadBackAfterARestart) {
    runTask(store.save(alice));
    // Compared as JSON objects, so neither the order of the names nor the spacing matters.
    EXPECT_EQ(QJsonDocument::fromJson(secureStore.entries.value("ostrel_credentials_v2").toUtf8()).object(),
              (QJsonObject{{"jid", alice.jid}, {"password", alice.password}, {"host", alice.host}}));

    // A second CredentialStore has just the secure store in common with the first, so the
    // credentials cannot come from the memory of the object that saved them.
    CredentialStore afterRestart(secureStore, [this](const QString &line) { logLines.append(line); });
    EXPECT_EQ(runTask(afterRestart.load()), alice);
    EXPECT_EQ(logLines, (QStringList{"[CredentialStore] save OK", "[CredentialStore] load: found item"}));
}

TEST_F(CredentialStoreTest, AnEmptyHostIsKept) {
    // An empty host is a valid value, unlike a missing one, which makes the whole item malformed.
    const StoredCredentials noHost{"bob@example.org", "secret", ""};
    runTask(store.save(noHost));
    EXPECT_EQ(runTask(store.load()), noHost);
}

TEST_F(CredentialStoreTest, NoItemLoadsAsNone) {
    EXPECT_EQ(runTask(store.load()), std::nullopt);
    // An entry with empty text counts as no entry and gives the same log line.
    storeRaw("");
    EXPECT_EQ(runTask(store.load()), std::nullopt);
    EXPECT_EQ(logLines, (QStringList{"[CredentialStore] load: no item", "[CredentialStore] load: no item"}));
}

TEST_F(CredentialStoreTest, MalformedItemsLoadAsNoneWithoutAFurtherLine) {
    // All three names must be present and hold strings; there is no partial result from the fields
    // that are right.
    const QStringList malformed{
        R"({"jid": "a@b", "password": "p"})",                  // no host: the login screen shows
        R"({"jid": "a@b", "password": "p", "host": 443})",
        R"({"jid": "a@b", "password": null, "host": "h"})",
        R"(["a@b", "p", "h"])",
        "not json",
    };
    for (const QString &text : malformed) {
        logLines.clear();
        storeRaw(text);
        EXPECT_EQ(runTask(store.load()), std::nullopt) << text.toStdString();
        // The line reports that an item was there, not that it could be used, so it is the same as
        // for a good one.
        EXPECT_EQ(logLines, QStringList{"[CredentialStore] load: found item"}) << text.toStdString();
    }
}

TEST_F(CredentialStoreTest, ReadFailureIsLoggedAndLoadsAsNone) {
    // Valid credentials are in place, so an empty result can come only from the failed read.
    storeRaw(CredentialStore::encode(alice));
    secureStore.failReads = true;
    EXPECT_EQ(runTask(store.load()), std::nullopt);
    EXPECT_EQ(logLines, QStringList{"[CredentialStore] load FAILED: read refused"});
}

// Start-up retries only a store that failed; these cases are what it decides on.
TEST_F(CredentialStoreTest, LookupTellsFoundNothingStoredFailedAndUnavailableApart) {
    using Outcome = CredentialLookup::Outcome;
    // arrange prepares a fresh store, and lines is the complete log expected from one look-up.
    struct Case {
        const char *name;
        std::function<void(InMemorySecureStore &)> arrange;
        CredentialLookup expected;
        QStringList lines;
    };
    const QString stored = CredentialStore::encode(alice);
    // A malformed entry counts as nothingStored, not as storeFailed, because the read itself
    // worked and reading again would give the same text. The last two cases hold valid
    // credentials, which must not show in the result. They differ in outcome: a store that refused
    // once is storeFailed, a store that is not there is storeUnavailable.
    const std::vector<Case> cases{
        {"stored", [&](auto &s) { s.entries.insert(CredentialStore::storageKey, stored); },
         {Outcome::found, alice, {}}, {"[CredentialStore] load: found item"}},
        {"no entry", [](auto &) {}, {Outcome::nothingStored, std::nullopt, {}}, {"[CredentialStore] load: no item"}},
        {"empty entry", [](auto &s) { s.entries.insert(CredentialStore::storageKey, QString()); },
         {Outcome::nothingStored, std::nullopt, {}}, {"[CredentialStore] load: no item"}},
        {"malformed entry", [](auto &s) { s.entries.insert(CredentialStore::storageKey, R"({"jid": "a@b"})"); },
         {Outcome::nothingStored, std::nullopt, {}}, {"[CredentialStore] load: found item"}},
        {"refusing store", [&](auto &s) { s.entries.insert(CredentialStore::storageKey, stored); s.failReads = true; },
         {Outcome::storeFailed, std::nullopt, "read refused"}, {"[CredentialStore] load FAILED: read refused"}},
        {"no store", [&](auto &s) { s.entries.insert(CredentialStore::storageKey, stored); s.unavailable = true; },
         {Outcome::storeUnavailable, std::nullopt, "no secure store"}, {"[CredentialStore] load FAILED: no secure store"}},
    };
    for (const Case &c : cases) {
        // Each case gets its own store, so entries and failure switches do not carry over.
        InMemorySecureStore secrets;
        c.arrange(secrets);
        QStringList lines;
        CredentialStore credentials(secrets, [&](const QString &line) { lines.append(line); });
        EXPECT_EQ(runTask(credentials.lookup()), c.expected) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;

        // load() is the same look-up reduced to its credentials, with the same lines.
        lines.clear();
        EXPECT_EQ(runTask(credentials.load()), c.expected.credentials) << c.name;
        EXPECT_EQ(lines, c.lines) << c.name;
    }
}

TEST_F(CredentialStoreTest, WriteFailureIsLoggedAndPassedOn) {
    secureStore.failWrites = true;
    // The failure is both logged and thrown, and the entry list stays empty.
    EXPECT_THROW(runTask(store.save(alice)), SecureStoreError);
    EXPECT_EQ(logLines, QStringList{"[CredentialStore] save FAILED: write refused"});
    EXPECT_TRUE(secureStore.entries.isEmpty());
}

TEST_F(CredentialStoreTest, ClearRemovesTheItemAndPassesFailuresOn) {
    runTask(store.save(alice));
    runTask(store.clear());
    EXPECT_FALSE(secureStore.entries.contains("ostrel_credentials_v2"));
    // Clearing when there is no item is no error.
    EXPECT_NO_THROW(runTask(store.clear()));

    runTask(store.save(alice));
    secureStore.failWrites = true;
    // The failWrites switch also covers removal, and the refused item stays where it was.
    EXPECT_THROW(runTask(store.clear()), SecureStoreError);
    EXPECT_TRUE(secureStore.entries.contains("ostrel_credentials_v2"));
}

} // namespace
} // namespace ostrel
