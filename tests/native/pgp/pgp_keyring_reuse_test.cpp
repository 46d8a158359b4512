// The library keeps prepared key rings between calls. These tests make sure a
// kept ring never answers for keys, passwords or peers other than the ones
// the call names.
#include "ostrel_pgp.h"
#include "pgp_reply.h"

#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using ostrel::pgp::testing::generateTestKey;
using ostrel::pgp::testing::PgpReply;
using ostrel::pgp::testing::take;
using ostrel::pgp::testing::TestKey;

namespace {

class PgpKeyringReuseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        keys = new std::array<TestKey, 3>{generateTestKey("erin@example.org", "erin-secret"),
                                          generateTestKey("frank@example.org", "frank-secret"),
                                          generateTestKey("grace@example.org", "grace-secret")};
    }
    static void TearDownTestSuite() {
        delete keys;
        keys = nullptr;
    }

    static const TestKey &key(std::size_t index) { return keys->at(index); }

    static PgpReply encrypt(const TestKey &from, const std::string &password, const TestKey &to,
                            const std::string &text) {
        return take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(), password.c_str(),
                                            text.c_str()));
    }

    static PgpReply decrypt(const TestKey &as, const std::string &password, const std::string &ciphertext,
                            const std::string &signerKey) {
        return take(ostrel_pgp_decrypt_verify(as.privateKey.c_str(), password.c_str(), ciphertext.c_str(),
                                              signerKey.c_str()));
    }

    static inline std::array<TestKey, 3> *keys = nullptr;
};

TEST_F(PgpKeyringReuseTest, EachMessageGoesToTheRecipientItNames) {
    const auto &erin = key(0);
    const auto &frank = key(1);
    const auto &grace = key(2);
    // Alternating recipients with the same own key: each must get only its own messages.
    const std::vector<const TestKey *> recipients = {&frank, &grace, &frank, &grace};
    for (std::size_t round = 0; round < recipients.size(); ++round) {
        const auto &to = *recipients[round];
        const auto &other = &to == &frank ? grace : frank;
        const auto text = "round " + std::to_string(round);
        const auto sent = encrypt(erin, erin.password, to, text);
        ASSERT_TRUE(sent.ok) << sent.error;

        const auto atRecipient = decrypt(to, to.password, sent.data, erin.publicKey);
        ASSERT_TRUE(atRecipient.ok) << round << ": " << atRecipient.error;
        EXPECT_EQ(atRecipient.data, text);
        EXPECT_FALSE(decrypt(other, other.password, sent.data, erin.publicKey).ok) << round;
        EXPECT_EQ(decrypt(erin, erin.password, sent.data, erin.publicKey).data, text) << round;
    }
}

TEST_F(PgpKeyringReuseTest, TheSignerNamedByEachCallIsTheOneChecked) {
    const auto &erin = key(0);
    const auto &frank = key(1);
    const auto &grace = key(2);
    const auto fromErin = encrypt(erin, erin.password, frank, "from erin").data;
    const auto fromGrace = encrypt(grace, grace.password, frank, "from grace").data;

    struct Case {
        const std::string *ciphertext;
        const std::string *signer;
        const char *expected; // nullptr: refused as "signature not valid"
    };
    const std::string none;
    // Each signer key is seen more than once, after other ones, so kept rings are reused.
    const std::vector<Case> cases = {
        {&fromErin, &erin.publicKey, "from erin"},   {&fromErin, &grace.publicKey, nullptr},
        {&fromGrace, &grace.publicKey, "from grace"}, {&fromGrace, &erin.publicKey, nullptr},
        {&fromErin, &erin.publicKey, "from erin"},   {&fromGrace, &none, "from grace"},
        {&fromErin, &none, "from erin"},             {&fromGrace, &erin.publicKey, nullptr},
        {&fromErin, &frank.publicKey, nullptr},      {&fromGrace, &grace.publicKey, "from grace"},
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const auto &c = cases[index];
        const auto reply = decrypt(frank, frank.password, *c.ciphertext, *c.signer);
        if (c.expected != nullptr) {
            ASSERT_TRUE(reply.ok) << index << ": " << reply.error;
            EXPECT_EQ(reply.data, c.expected) << index;
        } else {
            EXPECT_FALSE(reply.ok) << index;
            EXPECT_EQ(reply.error, "signature not valid") << index;
            EXPECT_TRUE(reply.data.empty()) << index;
        }
    }
}

TEST_F(PgpKeyringReuseTest, AWrongPasswordFailsEvenAfterTheRightOneWorked) {
    const auto &erin = key(0);
    const auto &frank = key(1);
    const auto sent = encrypt(erin, erin.password, frank, "hello");
    ASSERT_TRUE(sent.ok) << sent.error;
    ASSERT_TRUE(decrypt(frank, frank.password, sent.data, erin.publicKey).ok);

    for (const std::string wrong : {"frank-secreT", "frank-secret ", ""}) {
        const auto refused = decrypt(frank, wrong, sent.data, erin.publicKey);
        EXPECT_FALSE(refused.ok) << wrong;
        EXPECT_EQ(refused.error, "wrong password for the secret key") << wrong;
        EXPECT_TRUE(refused.data.empty()) << wrong;

        const auto notSent = encrypt(erin, wrong, frank, "hello");
        EXPECT_FALSE(notSent.ok) << wrong;
        EXPECT_EQ(notSent.error, "wrong password for the secret key") << wrong;
    }
    // The right password still works afterwards.
    EXPECT_EQ(decrypt(frank, frank.password, sent.data, erin.publicKey).data, "hello");
}

TEST_F(PgpKeyringReuseTest, BadPeerKeysFailEveryTimeWithTheirOwnText) {
    const auto &erin = key(0);
    const auto &frank = key(1);
    const auto sent = encrypt(erin, erin.password, frank, "hello").data;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(take(ostrel_pgp_encrypt_sign("", erin.privateKey.c_str(), erin.password.c_str(), "x")).error,
                  "recipient key is not an OpenPGP key");
        EXPECT_EQ(take(ostrel_pgp_encrypt_sign("junk", erin.privateKey.c_str(), erin.password.c_str(), "x")).error,
                  "recipient key is not an OpenPGP key");
        EXPECT_EQ(decrypt(frank, frank.password, sent, "junk").error, "signer key is not an OpenPGP key");
    }
}

// History workers decrypt and send from several threads at once, with
// different keys: no call may see another call's keys.
TEST_F(PgpKeyringReuseTest, ConcurrentCallsWithDifferentKeysStayApart) {
    constexpr int kWorkers = 6;
    constexpr int kRounds = 6;
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&, worker] {
            for (int round = 0; round < kRounds; ++round) {
                const auto &from = key((worker + round) % 3);
                const auto &to = key((worker + round + 1 + worker % 2) % 3);
                const auto &outsider = key(3 - ((worker + round) % 3) - ((worker + round + 1 + worker % 2) % 3));
                // Built piecewise: GCC 12 warns falsely on a chain of string additions here.
                std::string text = "w";
                text += std::to_string(worker);
                text += 'r';
                text += std::to_string(round);
                const auto sent = encrypt(from, from.password, to, text);
                const auto read = decrypt(to, to.password, sent.data, from.publicKey);
                const auto wrongSigner = decrypt(to, to.password, sent.data, outsider.publicKey);
                const auto overheard = decrypt(outsider, outsider.password, sent.data, from.publicKey);
                if (!sent.ok || read.data != text || wrongSigner.ok || overheard.ok) {
                    std::lock_guard lock(failuresMutex);
                    failures.push_back(text + ": " + sent.error + read.error);
                }
            }
        });
    }
    for (auto &worker : workers)
        worker.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " failed, first: " << (failures.empty() ? "" : failures.front());
}

} // namespace
