#include "ostrel_pgp.h"
#include "pgp_reply.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

using ostrel::pgp::testing::generateTestKey;
using ostrel::pgp::testing::take;
using ostrel::pgp::testing::TestKey;

namespace {

const std::string kArmouredMessage = "-----BEGIN PGP MESSAGE-----";

class PgpLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        alice = new TestKey(generateTestKey("alice@example.org", "пароль Алисы"));
        bob = new TestKey(generateTestKey("bob@example.org", "bob-secret"));
        carol = new TestKey(generateTestKey("carol@example.org", "carol-secret"));
    }
    static void TearDownTestSuite() {
        delete alice;
        delete bob;
        delete carol;
    }

    static std::string encrypt(const TestKey &from, const TestKey &to, const std::string &text) {
        const auto reply = take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                        from.password.c_str(), text.c_str()));
        EXPECT_TRUE(reply.ok) << reply.error;
        return reply.data;
    }

    static ostrel::pgp::testing::PgpReply decrypt(const TestKey &as, const std::string &password,
                                                  const std::string &ciphertext, const std::string &signerKey) {
        return take(ostrel_pgp_decrypt_verify(as.privateKey.c_str(), password.c_str(), ciphertext.c_str(),
                                              signerKey.c_str()));
    }

    static inline TestKey *alice = nullptr;
    static inline TestKey *bob = nullptr;
    static inline TestKey *carol = nullptr;
};

TEST_F(PgpLibraryTest, GeneratedKeyIsArmouredProtectedAndFingerprinted) {
    EXPECT_EQ(alice->publicKey.rfind("-----BEGIN PGP PUBLIC KEY BLOCK-----", 0), 0u);
    EXPECT_EQ(alice->privateKey.rfind("-----BEGIN PGP PRIVATE KEY BLOCK-----", 0), 0u);
    EXPECT_TRUE(std::regex_match(alice->fingerprint, std::regex("[0-9A-F]{40}"))) << alice->fingerprint;
    EXPECT_NE(alice->fingerprint, bob->fingerprint);

    // The same key gives the same fingerprint, from its public or its secret form.
    const auto fromPublic = take(ostrel_pgp_fingerprint(alice->publicKey.c_str()));
    const auto fromPrivate = take(ostrel_pgp_fingerprint(alice->privateKey.c_str()));
    ASSERT_TRUE(fromPublic.ok) << fromPublic.error;
    EXPECT_EQ(fromPublic.data, alice->fingerprint);
    EXPECT_EQ(fromPrivate.data, alice->fingerprint);
}

TEST_F(PgpLibraryTest, GenerationRefusesAnEmptyPasswordOrUserId) {
    EXPECT_FALSE(take(ostrel_pgp_generate_key("dave@example.org", "")).ok);
    EXPECT_FALSE(take(ostrel_pgp_generate_key("", "password")).ok);
}

TEST_F(PgpLibraryTest, SignedAndEncryptedMessageReachesRecipientAndSender) {
    const std::string text = "Привет, Bob! <signcrypt> & 🦊";
    const auto ciphertext = encrypt(*alice, *bob, text);
    EXPECT_EQ(ciphertext.rfind(kArmouredMessage, 0), 0u);
    EXPECT_EQ(ciphertext.find(text), std::string::npos);

    const auto atBob = decrypt(*bob, bob->password, ciphertext, alice->publicKey);
    ASSERT_TRUE(atBob.ok) << atBob.error;
    EXPECT_EQ(atBob.data, text);

    // The sender's own copy (carbons, archive) is readable with the sender's key.
    const auto atAlice = decrypt(*alice, alice->password, ciphertext, alice->publicKey);
    ASSERT_TRUE(atAlice.ok) << atAlice.error;
    EXPECT_EQ(atAlice.data, text);
}

TEST_F(PgpLibraryTest, EmptyPlaintextRoundTrips) {
    const auto atBob = decrypt(*bob, bob->password, encrypt(*alice, *bob, ""), alice->publicKey);
    ASSERT_TRUE(atBob.ok) << atBob.error;
    EXPECT_EQ(atBob.data, "");
}

TEST_F(PgpLibraryTest, SignerIsCheckedOnlyWhenGiven) {
    const auto ciphertext = encrypt(*alice, *bob, "who wrote this?");

    const auto wrongSigner = decrypt(*bob, bob->password, ciphertext, carol->publicKey);
    EXPECT_FALSE(wrongSigner.ok);
    EXPECT_EQ(wrongSigner.error, "signature not valid");

    // The recipient's own key holds no signature of this message either.
    EXPECT_EQ(decrypt(*bob, bob->password, ciphertext, bob->publicKey).error, "signature not valid");

    const auto noSigner = decrypt(*bob, bob->password, ciphertext, "");
    ASSERT_TRUE(noSigner.ok) << noSigner.error;
    EXPECT_EQ(noSigner.data, "who wrote this?");
}

TEST_F(PgpLibraryTest, DecryptionFailsWithoutTheRightKeyOrPassword) {
    const auto ciphertext = encrypt(*alice, *bob, "for Bob only");

    struct Case {
        const char *name;
        const TestKey *as;
        std::string password;
        std::string ciphertext;
    };
    const std::vector<Case> cases = {
        {"not a recipient", carol, carol->password, ciphertext},
        {"wrong password", bob, "not-bobs-password", ciphertext},
        {"empty password", bob, "", ciphertext},
        {"garbage", bob, bob->password, "-----BEGIN PGP MESSAGE-----\n\nAAAA\n-----END PGP MESSAGE-----\n"},
        {"empty text", bob, bob->password, ""},
        {"truncated", bob, bob->password, ciphertext.substr(0, ciphertext.size() / 2)},
    };
    for (const auto &c : cases) {
        const auto reply = decrypt(*c.as, c.password, c.ciphertext, alice->publicKey);
        EXPECT_FALSE(reply.ok) << c.name;
        EXPECT_FALSE(reply.error.empty()) << c.name;
        EXPECT_TRUE(reply.data.empty()) << c.name;
    }
}

TEST_F(PgpLibraryTest, EncryptionRefusesKeysThatAreNotKeys) {
    const auto badRecipient = take(ostrel_pgp_encrypt_sign("not a key", alice->privateKey.c_str(),
                                                           alice->password.c_str(), "hi"));
    EXPECT_FALSE(badRecipient.ok);
    const auto wrongPassword = take(ostrel_pgp_encrypt_sign(bob->publicKey.c_str(), alice->privateKey.c_str(),
                                                            "wrong", "hi"));
    EXPECT_FALSE(wrongPassword.ok);
    EXPECT_FALSE(take(ostrel_pgp_fingerprint("-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nxx\n")).ok);
}

TEST_F(PgpLibraryTest, EscrowUnlocksWithRecoveryCodeTypedAnyWayOrWithPassword) {
    const auto escrow = take(ostrel_pgp_escrow_secret(alice->privateKey.c_str(), "ABCD2345EFGH",
                                                      alice->password.c_str()));
    ASSERT_TRUE(escrow.ok) << escrow.error;
    EXPECT_EQ(escrow.data.rfind(kArmouredMessage, 0), 0u);

    for (const char *typed : {"ABCD2345EFGH", "abcd2345efgh", "ABCD-2345-EFGH", " abcd 2345-efgh "}) {
        const auto unlocked = take(ostrel_pgp_unlock_escrowed(escrow.data.c_str(), typed));
        ASSERT_TRUE(unlocked.ok) << typed << ": " << unlocked.error;
        EXPECT_EQ(unlocked.data, alice->privateKey) << typed;
    }
    const auto withPassword =
        take(ostrel_pgp_unlock_escrowed_with_password(escrow.data.c_str(), alice->password.c_str()));
    ASSERT_TRUE(withPassword.ok) << withPassword.error;
    EXPECT_EQ(withPassword.data, alice->privateKey);

    // What comes back is still the protected key: the password unlocks it for use.
    const auto ciphertext = encrypt(*bob, *alice, "restored");
    EXPECT_EQ(decrypt(*alice, alice->password, ciphertext, bob->publicKey).data, "restored");
}

TEST_F(PgpLibraryTest, EscrowRefusesWrongPassphrases) {
    const auto escrow = take(ostrel_pgp_escrow_secret(bob->privateKey.c_str(), "abcd-2345-efgh",
                                                      bob->password.c_str()));
    ASSERT_TRUE(escrow.ok) << escrow.error;
    EXPECT_FALSE(take(ostrel_pgp_unlock_escrowed(escrow.data.c_str(), "ABCD2345EFGJ")).ok);
    EXPECT_FALSE(take(ostrel_pgp_unlock_escrowed(escrow.data.c_str(), "")).ok);
    // The password is taken as typed, not normalised like a recovery code.
    EXPECT_FALSE(take(ostrel_pgp_unlock_escrowed_with_password(escrow.data.c_str(), "BOBSECRET")).ok);
    EXPECT_FALSE(take(ostrel_pgp_unlock_escrowed_with_password(escrow.data.c_str(), "abcd-2345-efgh")).ok);
    EXPECT_FALSE(take(ostrel_pgp_unlock_escrowed(escrow.data.c_str(), "not an escrow")).ok);
    EXPECT_FALSE(take(ostrel_pgp_unlock_escrowed("not an escrow", "ABCD2345EFGH")).ok);
}

TEST_F(PgpLibraryTest, EscrowWithoutRecoveryCodeOpensWithPasswordOnly) {
    const auto escrow = take(ostrel_pgp_escrow_secret(bob->privateKey.c_str(), "", bob->password.c_str()));
    ASSERT_TRUE(escrow.ok) << escrow.error;
    const auto unlocked = take(ostrel_pgp_unlock_escrowed_with_password(escrow.data.c_str(), bob->password.c_str()));
    ASSERT_TRUE(unlocked.ok) << unlocked.error;
    EXPECT_EQ(unlocked.data, bob->privateKey);
}

TEST_F(PgpLibraryTest, EscrowNeedsASecretKeyAndAPassphrase) {
    EXPECT_FALSE(take(ostrel_pgp_escrow_secret(alice->publicKey.c_str(), "ABCD2345EFGH", "pw")).ok);
    EXPECT_FALSE(take(ostrel_pgp_escrow_secret("junk", "ABCD2345EFGH", "pw")).ok);
    EXPECT_FALSE(take(ostrel_pgp_escrow_secret(alice->privateKey.c_str(), " - ", "")).ok);
}

TEST(PgpEscrowPassphraseTest, NormalisesTypedRecoveryCodes) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ABCD2345EFGH", "ABCD2345EFGH"},
        {"abcd-2345-efgh", "ABCD2345EFGH"},
        {"  ab cd\t23-45 ef-gh\n", "ABCD2345EFGH"},
        {"", ""},
        {"- -", ""},
    };
    for (const auto &[typed, expected] : cases) {
        const auto reply = take(ostrel_pgp_derive_escrow_passphrase(typed.c_str()));
        ASSERT_TRUE(reply.ok) << reply.error;
        EXPECT_EQ(reply.data, expected) << typed;
    }
}

TEST(PgpReplyTest, MissingArgumentsFailInsteadOfCrashing) {
    const auto reply = take(ostrel_pgp_encrypt_sign(nullptr, "a", "b", "c"));
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.error, "missing argument");
    EXPECT_FALSE(take(ostrel_pgp_fingerprint(nullptr)).ok);
    ostrel_pgp_free(nullptr);
}

// A history sync decrypts from worker threads; the library must hold up.
TEST_F(PgpLibraryTest, ConcurrentCallsStayCorrect) {
    const auto ciphertext = encrypt(*alice, *bob, "shared");
    std::atomic<int> failures = 0;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        workers.emplace_back([&, worker] {
            for (int round = 0; round < 5; ++round) {
                const auto text = "m" + std::to_string(worker) + "-" + std::to_string(round);
                const auto sent = take(ostrel_pgp_encrypt_sign(alice->publicKey.c_str(), bob->privateKey.c_str(),
                                                               bob->password.c_str(), text.c_str()));
                const auto read = take(ostrel_pgp_decrypt_verify(alice->privateKey.c_str(), alice->password.c_str(),
                                                                 sent.data.c_str(), bob->publicKey.c_str()));
                const auto old = take(ostrel_pgp_decrypt_verify(bob->privateKey.c_str(), bob->password.c_str(),
                                                                ciphertext.c_str(), alice->publicKey.c_str()));
                if (!sent.ok || read.data != text || old.data != "shared")
                    ++failures;
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
