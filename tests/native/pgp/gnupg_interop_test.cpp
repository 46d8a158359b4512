// What the library writes, GnuPG reads, and the other way round. gpg runs in
// a temporary home with no network access and loopback passphrases; its
// agent is stopped when the test ends.
#include "ostrel_pgp.h"
#include "pgp_reply.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using ostrel::pgp::testing::generateTestKey;
using ostrel::pgp::testing::take;
using ostrel::pgp::testing::TestKey;

namespace {

struct GpgResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray status;
};

class GnupgInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        // Nothing may reach a key server or directory.
        QFile conf(home_.filePath("gpg.conf"));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write("no-auto-key-retrieve\nno-auto-key-locate\ntrust-model always\n");
        conf.close();
        QFile agentConf(home_.filePath("gpg-agent.conf"));
        ASSERT_TRUE(agentConf.open(QIODevice::WriteOnly));
        // A fixed key-protection cost: the agent's calibration takes seconds on a busy machine.
        agentConf.write("allow-loopback-pinentry\ns2k-count 65536\n");
        agentConf.close();
    }

    void TearDown() override {
        QProcess kill;
        kill.setProcessEnvironment(environment());
        kill.start(OSTREL_GPGCONF, {"--kill", "all"});
        kill.waitForFinished(10000);
    }

    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("GNUPGHOME", home_.path());
        return env;
    }

    GpgResult gpg(QStringList arguments, const QByteArray &input = {}) {
        QStringList all = {"--batch", "--no-tty", "--status-fd", "2", "--pinentry-mode", "loopback"};
        all.append(arguments);
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(OSTREL_GPG, all);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    void importKey(const std::string &key, const std::string &passphrase = {}) {
        QStringList arguments;
        if (!passphrase.empty())
            arguments << "--passphrase" << QString::fromStdString(passphrase);
        arguments << "--import";
        const auto result = gpg(arguments, QByteArray::fromStdString(key));
        ASSERT_EQ(result.exitCode, 0) << result.status.toStdString();
    }

    // A key made by GnuPG without a passphrase, expiring after `lifetime`
    // seconds (0: never). Answers its fingerprint.
    QString makeGpgKey(const QString &userId, int lifetime = 0) {
        const QString expiry = lifetime > 0 ? QStringLiteral("seconds=%1").arg(lifetime) : QStringLiteral("never");
        const auto primary = gpg({"--passphrase", "", "--quick-gen-key", userId, "ed25519", "sign,cert", expiry});
        EXPECT_EQ(primary.exitCode, 0) << primary.status.toStdString();
        const auto fingerprint = QRegularExpression(QStringLiteral("KEY_CREATED P ([0-9A-F]{40})"))
                                     .match(QString::fromUtf8(primary.status))
                                     .captured(1);
        const auto subkey = gpg({"--passphrase", "", "--quick-add-key", fingerprint, "cv25519", "encr", expiry});
        EXPECT_EQ(subkey.exitCode, 0) << subkey.status.toStdString();
        return fingerprint;
    }

    std::string exportPublicKey(const QString &fingerprint) {
        const auto exported = gpg({"--armor", "--export", fingerprint});
        EXPECT_EQ(exported.exitCode, 0) << exported.status.toStdString();
        return exported.out.toStdString();
    }

    QTemporaryDir home_{QDir::tempPath() + "/ostrel-gpg-XXXXXX"};
};

TEST_F(GnupgInteropTest, GnupgReadsWhatWeSignAndEncrypt) {
    const auto alice = generateTestKey("alice@example.org", "alice-pw");
    const auto bob = generateTestKey("bob@example.org", "bob-pw");
    importKey(alice.publicKey);
    importKey(bob.privateKey, bob.password);

    const std::string text = "Привет from the client";
    const auto sent = take(ostrel_pgp_encrypt_sign(bob.publicKey.c_str(), alice.privateKey.c_str(),
                                                   alice.password.c_str(), text.c_str()));
    ASSERT_TRUE(sent.ok) << sent.error;

    const auto result = gpg({"--passphrase", "bob-pw", "--decrypt"}, QByteArray::fromStdString(sent.data));
    ASSERT_EQ(result.exitCode, 0) << result.status.toStdString();
    EXPECT_EQ(result.out.toStdString(), text);
    EXPECT_TRUE(result.status.contains("[GNUPG:] VALIDSIG " + QByteArray::fromStdString(alice.fingerprint)))
        << result.status.toStdString();
    EXPECT_TRUE(result.status.contains("[GNUPG:] DECRYPTION_OKAY"));

    // The key carries the XMPP user id.
    const auto listing = gpg({"--with-colons", "--list-keys", QString::fromStdString(alice.fingerprint)});
    // Colons are escaped in the colon listing.
    EXPECT_TRUE(listing.out.contains("::xmpp\\x3aalice@example.org::")) << listing.out.toStdString();
    // No expiry: an expired key would end encrypted messaging.
    const QRegularExpression noExpiry(QStringLiteral("^(pub|sub)(:[^:]*){5}::"), QRegularExpression::MultilineOption);
    EXPECT_EQ(QString::fromUtf8(listing.out).count(noExpiry), 2) << listing.out.toStdString();
}

TEST_F(GnupgInteropTest, WeReadWhatGnupgSignsAndEncrypts) {
    const auto alice = generateTestKey("alice@example.org", "alice-pw");
    const auto bob = generateTestKey("bob@example.org", "bob-pw");
    importKey(alice.privateKey, alice.password);
    importKey(bob.publicKey);

    const std::string text = "signed and sealed by GnuPG ✓";
    const auto sealed = gpg({"--passphrase", "alice-pw", "--armor", "--local-user",
                             QString::fromStdString(alice.fingerprint), "--recipient",
                             QString::fromStdString(bob.fingerprint), "--sign", "--encrypt"},
                            QByteArray::fromStdString(text));
    ASSERT_EQ(sealed.exitCode, 0) << sealed.status.toStdString();

    const auto read = take(ostrel_pgp_decrypt_verify(bob.privateKey.c_str(), bob.password.c_str(),
                                                     sealed.out.constData(), alice.publicKey.c_str()));
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.data, text);

    const auto wrongSigner = take(ostrel_pgp_decrypt_verify(bob.privateKey.c_str(), bob.password.c_str(),
                                                            sealed.out.constData(), bob.publicKey.c_str()));
    EXPECT_EQ(wrongSigner.error, "signature not valid");
}

// A message that is only signed is not an end-to-end encrypted message: refused.
TEST_F(GnupgInteropTest, SignedButUnencryptedMessagesAreRefused) {
    const auto alice = generateTestKey("alice@example.org", "alice-pw");
    const auto bob = generateTestKey("bob@example.org", "bob-pw");
    importKey(alice.privateKey, alice.password);
    importKey(bob.publicKey);

    const auto signedOnly = gpg({"--passphrase", "alice-pw", "--armor", "--local-user",
                                 QString::fromStdString(alice.fingerprint), "--sign"},
                                "in the clear");
    ASSERT_EQ(signedOnly.exitCode, 0) << signedOnly.status.toStdString();
    EXPECT_FALSE(take(ostrel_pgp_decrypt_verify(bob.privateKey.c_str(), bob.password.c_str(),
                                                signedOnly.out.constData(), alice.publicKey.c_str()))
                     .ok);
}

TEST_F(GnupgInteropTest, GnupgOpensTheEscrowWithTheRecoveryCode) {
    const auto alice = generateTestKey("alice@example.org", "alice-pw");
    const auto escrow = take(ostrel_pgp_escrow_secret(alice.privateKey.c_str(), "abcd-2345-efgh", "alice-pw"));
    ASSERT_TRUE(escrow.ok) << escrow.error;

    // GnuPG only tries the first passphrase of a message; the escrow puts the recovery code first.
    const auto opened = gpg({"--passphrase", "ABCD2345EFGH", "--decrypt"}, QByteArray::fromStdString(escrow.data));
    ASSERT_EQ(opened.exitCode, 0) << opened.status.toStdString();
    EXPECT_EQ(opened.out.toStdString(), alice.privateKey);
}

// The library keeps what it has read of a key between calls; a key that has
// expired since must be refused all the same.
TEST_F(GnupgInteropTest, AKeyIsRefusedOnceItHasExpired) {
    const auto alice = generateTestKey("alice@example.org", "alice-pw");
    const auto fingerprint = makeGpgKey("xmpp:dan@example.org", 4);
    const auto danKey = exportPublicKey(fingerprint);
    const auto listing = gpg({"--with-colons", "--list-keys", fingerprint});
    const auto expires = QRegularExpression(QStringLiteral("^pub(?::[^:]*){5}:(\\d+):"),
                                            QRegularExpression::MultilineOption)
                             .match(QString::fromUtf8(listing.out))
                             .captured(1)
                             .toLongLong();
    ASSERT_GT(expires, 0) << listing.out.toStdString();
    if (QDateTime::currentSecsSinceEpoch() >= expires - 1)
        GTEST_SKIP() << "the machine was too slow to use the key before it expired";

    const auto whileValid = take(ostrel_pgp_encrypt_sign(danKey.c_str(), alice.privateKey.c_str(),
                                                         alice.password.c_str(), "still valid"));
    ASSERT_TRUE(whileValid.ok) << whileValid.error;

    std::this_thread::sleep_for(std::chrono::seconds(expires + 1 - QDateTime::currentSecsSinceEpoch()));
    const auto expired = take(ostrel_pgp_encrypt_sign(danKey.c_str(), alice.privateKey.c_str(),
                                                      alice.password.c_str(), "too late"));
    EXPECT_FALSE(expired.ok);
    EXPECT_EQ(expired.error, "recipient key is not valid");
}

// Each call is judged on the key text it hands in, whatever was read before.
TEST_F(GnupgInteropTest, ARevokedKeyIsRefusedAndTheTextGivenDecides) {
    const auto alice = generateTestKey("alice@example.org", "alice-pw");
    const auto fingerprint = makeGpgKey("xmpp:dan@example.org");
    const auto beforeRevocation = exportPublicKey(fingerprint);
    ASSERT_TRUE(take(ostrel_pgp_encrypt_sign(beforeRevocation.c_str(), alice.privateKey.c_str(),
                                             alice.password.c_str(), "hello"))
                    .ok);

    // GnuPG leaves a revocation certificate beside every key it makes, its
    // armour line guarded by a leading colon against accidental import.
    QFile certificate(home_.filePath("openpgp-revocs.d/" + fingerprint + ".rev"));
    ASSERT_TRUE(certificate.open(QIODevice::ReadOnly));
    auto revocation = certificate.readAll();
    revocation.replace(":-----BEGIN PGP PUBLIC KEY BLOCK-----", "-----BEGIN PGP PUBLIC KEY BLOCK-----");
    const auto imported = gpg({"--import"}, revocation);
    ASSERT_EQ(imported.exitCode, 0) << imported.status.toStdString();
    const auto revoked = exportPublicKey(fingerprint);

    const auto refused = take(ostrel_pgp_encrypt_sign(revoked.c_str(), alice.privateKey.c_str(),
                                                      alice.password.c_str(), "hello"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "recipient key is not valid");
    // The older text names no revocation, so it is read as the valid key it shows.
    EXPECT_TRUE(take(ostrel_pgp_encrypt_sign(beforeRevocation.c_str(), alice.privateKey.c_str(),
                                             alice.password.c_str(), "hello"))
                    .ok);
}

} // namespace
