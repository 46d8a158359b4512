/*
 * Follows the recovery code of the account's own key between two places, the secure store and the
 * recoveryCode column of the MyKey table. Saving puts the code into the secure store and leaves
 * the column null; getMyKey() joins the two again and moves a code it still finds in the column.
 * The failWrites and failReads switches show what happens to the code when the secure store
 * refuses.
 */
#include "chat_database_fixture.h"

namespace ostrel::testing {
namespace {

class RecoveryCodeTest : public ChatDatabaseFixture {
protected:
    // The entry is named after the bare JID, although ownKey() below saves under a full one.
    static inline const QString kEntry = QStringLiteral("ostrel_recovery_code_v1:me@example.org");

    static MyKey ownKey(std::optional<QString> code) {
        MyKey key;
        key.jid = "me@example.org/desk";
        key.publicKey = QStringLiteral("PUBLIC");
        key.privateKeyEncrypted = QStringLiteral("PRIVATE");
        key.fingerprint = QStringLiteral("FP");
        key.recoveryCode = std::move(code);
        return key;
    }

    // What the database file itself holds for the account's key.
    std::optional<QString> codeInFile() {
        // The raw connection gets the file to itself: the database is closed first, and the query
        // and connection are let go before reopen(). Later calls in a test therefore run on a
        // newly opened database, which holds nothing in memory from before.
        close();
        auto raw = rawStore();
        auto &query = raw->statement("SELECT recoveryCode FROM MyKey WHERE jid = 'me@example.org'");
        EXPECT_TRUE(query.step());
        auto code = query.optionalText(0);
        query.reset();
        raw.reset();
        reopen();
        return code;
    }
};

TEST_F(RecoveryCodeTest, SavedCodeGoesToTheSecureStoreOnly) {
    await(db->saveMyKey(ownKey(QStringLiteral("ABCD-EFGH-JKLM"))));
    EXPECT_EQ(secrets->entries.value(kEntry), "ABCD-EFGH-JKLM");
    EXPECT_FALSE(codeInFile());

    // Asked with another resource than the key was saved with: both come down to the same bare
    // JID, which is also what the key returns.
    const auto key = await(db->getMyKey("me@example.org/other"));
    ASSERT_TRUE(key);
    EXPECT_EQ(key->jid, "me@example.org");
    EXPECT_EQ(key->recoveryCode, QStringLiteral("ABCD-EFGH-JKLM"));
    EXPECT_EQ(key->privateKeyEncrypted, QStringLiteral("PRIVATE"));

    // Saving the key again without a code keeps the one already kept.
    auto changed = *key;
    changed.recoveryCode.reset();
    changed.fingerprint = QStringLiteral("FP2");
    await(db->saveMyKey(changed));
    EXPECT_EQ(await(db->getMyKey("me@example.org"))->recoveryCode, QStringLiteral("ABCD-EFGH-JKLM"));
    EXPECT_EQ(await(db->getMyKey("me@example.org"))->fingerprint, QStringLiteral("FP2"));
}

TEST_F(RecoveryCodeTest, ARefusingSecureStoreStoresNothing) {
    secrets->failWrites = true;
    // The error reaches the caller and no key row is left behind, so a key is never stored while
    // its code is lost.
    EXPECT_THROW(await(db->saveMyKey(ownKey(QStringLiteral("CODE")))), SecureStoreError);
    EXPECT_FALSE(await(db->getMyKey("me@example.org")));
}

TEST_F(RecoveryCodeTest, ACodeLeftInTheFileMovesToTheSecureStore) {
    close();
    {
        // Planted with raw SQL, since saveMyKey() does not leave a code in the column.
        auto raw = rawStore();
        raw->execute("INSERT INTO MyKey (jid, publicKey, recoveryCode) VALUES ('me@example.org', 'PUB', 'OLD-CODE')");
    }
    reopen();
    const auto key = await(db->getMyKey("me@example.org"));
    ASSERT_TRUE(key);
    // The first read both returns the code and moves it; the checks after it find it in the secure
    // store and the column empty.
    EXPECT_EQ(key->recoveryCode, QStringLiteral("OLD-CODE"));
    EXPECT_EQ(secrets->entries.value(kEntry), "OLD-CODE");
    EXPECT_FALSE(codeInFile());
    EXPECT_EQ(await(db->getMyKey("me@example.org"))->recoveryCode, QStringLiteral("OLD-CODE"));
}

TEST_F(RecoveryCodeTest, ACodeStaysInTheFileWhileTheSecureStoreRefuses) {
    close();
    {
        auto raw = rawStore();
        raw->execute("INSERT INTO MyKey (jid, recoveryCode) VALUES ('me@example.org', 'OLD-CODE')");
    }
    reopen();
    secrets->failWrites = true;
    // The move fails, but the read still succeeds with the code from the column, which must not be
    // cleared before the secure store has taken it.
    EXPECT_EQ(await(db->getMyKey("me@example.org"))->recoveryCode, QStringLiteral("OLD-CODE"));
    EXPECT_EQ(codeInFile(), QStringLiteral("OLD-CODE"));

    secrets->failWrites = false;
    secrets->failReads = true;
    // Moving only needs a write; reading a kept code later fails softly.
    EXPECT_EQ(await(db->getMyKey("me@example.org"))->recoveryCode, QStringLiteral("OLD-CODE"));
    EXPECT_FALSE(codeInFile());
    // Now the secure store is the only place holding the code and refuses to read. The key itself
    // still comes back, just without its code.
    EXPECT_FALSE(await(db->getMyKey("me@example.org"))->recoveryCode);
}

} // namespace
} // namespace ostrel::testing
