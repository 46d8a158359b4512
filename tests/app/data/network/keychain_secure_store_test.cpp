/*
 * Checks that text written through KeychainSecureStore comes back unchanged from a running
 * keychain, first directly and then through CredentialStore and PresenceStore, which sit on top of
 * it. Each step is a task that runTask finishes before the next line starts, so a read sees the
 * write before it. Entries belong to the keyring and not to the store object, so tests can affect
 * one another through a shared service name and key.
 */
#include "data/local/keychain_secure_store.h"
#include "data/network/credential_store.h"
#include "data/network/presence_prefs.h"
#include "keychain_test_mode.h"
#include "run_task.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::runTask;

// Against a real Secret Service: a private, unlocked gnome-keyring.
class KeychainSecureStoreTest : public ::testing::Test {
protected:
    // A skip raised in SetUp also keeps the test body from running, so in another mode no entry is
    // read or written.
    void SetUp() override { OSTREL_REQUIRE_KEYCHAIN_MODE("secret-service"); }

    KeychainSecureStore keychain{QStringLiteral("OstrelTest")};
};

TEST_F(KeychainSecureStoreTest, WriteReadOverwriteDelete) {
    const QString key = QStringLiteral("round_trip_v1");
    EXPECT_EQ(runTask(keychain.read(key)), std::nullopt);

    runTask(keychain.write(key, QStringLiteral("first")));
    EXPECT_EQ(runTask(keychain.read(key)), QStringLiteral("first"));

    // Quotes, a backslash, Cyrillic, a line break, a tab and an emoji that takes two UTF-16 units:
    // a lossy conversion on the way in or out would change at least one of them.
    const QString awkward = QStringLiteral("{\"x\":\"Пью кофе — с \\\"молоком\\\"\"}\n\ttab 🙂");
    runTask(keychain.write(key, awkward));
    EXPECT_EQ(runTask(keychain.read(key)), awkward);

    runTask(keychain.remove(key));
    EXPECT_EQ(runTask(keychain.read(key)), std::nullopt);
    // Removing an absent entry counts as success, so callers need not look first.
    EXPECT_NO_THROW(runTask(keychain.remove(key)));
}

TEST_F(KeychainSecureStoreTest, EntriesAreSeparateByKeyAndService) {
    KeychainSecureStore otherService(QStringLiteral("OstrelTestOther"));
    runTask(keychain.write(QStringLiteral("a"), QStringLiteral("value a")));
    runTask(keychain.write(QStringLiteral("b"), QStringLiteral("value b")));
    runTask(otherService.write(QStringLiteral("a"), QStringLiteral("other a")));

    EXPECT_EQ(runTask(keychain.read(QStringLiteral("a"))), QStringLiteral("value a"));
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("b"))), QStringLiteral("value b"));
    EXPECT_EQ(runTask(otherService.read(QStringLiteral("a"))), QStringLiteral("other a"));
    // Key "b" exists under the first service only; finding it here would mean that the service
    // name is ignored.
    EXPECT_EQ(runTask(otherService.read(QStringLiteral("b"))), std::nullopt);

    runTask(keychain.remove(QStringLiteral("a")));
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("b"))), QStringLiteral("value b"));
    EXPECT_EQ(runTask(otherService.read(QStringLiteral("a"))), QStringLiteral("other a"));
}

TEST_F(KeychainSecureStoreTest, CredentialsAndPresenceSurviveARestart) {
    QStringList lines;
    const auto log = [&lines](const QString &line) { lines.append(line); };
    const StoredCredentials credentials{"alice@example.org", "correct horse", ""};
    const StoredPresence presence{QString("evil"), QString("Сплю"), true, QString("status_020"), std::nullopt};
    {
        KeychainSecureStore before(QStringLiteral("OstrelTestRestart"));
        runTask(CredentialStore(before, log).save(credentials));
        runTask(PresenceStore(before, log).save(presence));
    }
    // A new object with the same service name stands for the restarted program: it shares nothing
    // with the first but the keyring.
    KeychainSecureStore after(QStringLiteral("OstrelTestRestart"));
    CredentialStore credentialStore(after, log);
    EXPECT_EQ(runTask(credentialStore.load()), credentials);
    EXPECT_EQ(runTask(PresenceStore(after, log).load()), presence);

    runTask(credentialStore.clear());
    EXPECT_EQ(runTask(credentialStore.load()), std::nullopt);
    // Four lines for six operations: the presence load that succeeds and the clear log nothing.
    EXPECT_EQ(lines, (QStringList{"[CredentialStore] save OK", "[PresenceStore] save OK",
                                  "[CredentialStore] load: found item", "[CredentialStore] load: no item"}));
}

TEST_F(KeychainSecureStoreTest, TheCredentialLookupTellsNothingStoredFromFound) {
    CredentialStore credentials(keychain, [](const QString &) {});
    EXPECT_EQ(runTask(credentials.lookup()), CredentialLookup{CredentialLookup::Outcome::nothingStored});
    const StoredCredentials alice{"alice@example.org", "pw", "localhost"};
    runTask(credentials.save(alice));
    EXPECT_EQ(runTask(credentials.lookup()), (CredentialLookup{CredentialLookup::Outcome::found, alice}));
    // Leaves no credentials behind, since the first lookup above expects none under this service
    // name.
    runTask(credentials.clear());
}

} // namespace
} // namespace ostrel
