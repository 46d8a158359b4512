/*
 * Runs `OpenPgpService` on the real OpenPGP library, with in-memory fakes for the key store, the
 * notification bridge and the server. A `Device` ties one set of these together, and devices built
 * on the same `FakeServerAccount` see each other's published key and escrow. The first tests call
 * the service's methods directly, without publishing anything. The `OwnKeyInitialisationTest`
 * cases go through `signIn`, where the service compares the local key with the server's and then
 * keeps, restores or creates one. `LogCapture` shows which of these paths was taken.
 */
#include "crypto/openpgp_service.h"

#include "crypto/pgp_exception.h"
#include "crypto/pgp_library_locator.h"
#include "crypto/pgp_native.h"
#include "openpgp_fakes.h"
#include "run_task.h"

#include "vexal/log/log.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeKeyDirectory;
using testing::FakeKeyStore;
using testing::FakeNotificationKeys;
using testing::FakeServerAccount;
using ostrel::testing::runTask;

const QString kAlice = QStringLiteral("alice@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kPassword = QStringLiteral("correct horse");

// One instance is shared by all tests, so the library is loaded once for the process.
PgpNative &library() { return testing::realPgpLibrary(); }

// A library that cannot be found: the search condition is false and the candidate list is empty.
PgpNative &missingLibrary() {
    static PgpNative native(PgpNative::Search{[] { return false; }, [] { return QStringList(); }});
    return native;
}

// One signed-in device: its own chat store, notification bridge and service,
// and its view of the account's published keys.
struct Device {
    // The members are built in declaration order: the service needs the store and the bridge, and
    // the directory keeps a reference to the service. The signal handler captures `this`, so a
    // device has to stay where it was built, and the account must outlive it.
    explicit Device(FakeServerAccount &account, PgpNative &native = library())
        : store(std::make_shared<FakeKeyStore>()), notifications(std::make_shared<FakeNotificationKeys>()),
          service(store, native, notifications), directory(account, service) {
        QObject::connect(&service, &OpenPgpService::keyBackupRequired,
                         [this](const QString &code) { shownCodes.append(code); });
    }

    // Signs in as Alice whatever the device is called in the test. An error during initialisation
    // shows up in the log and not as an exception, so tests check the service's state afterwards.
    void signIn(const QString &password, std::optional<QString> typedCode = std::nullopt) {
        runTask(service.initializeOwnKey(kAlice, password, std::move(typedCode), directory), 60s);
    }

    // Shared with the service, so a test can look at what was written or start a second service on
    // the same store.
    std::shared_ptr<FakeKeyStore> store;
    std::shared_ptr<FakeNotificationKeys> notifications;
    OpenPgpService service;
    FakeKeyDirectory directory;
    QStringList shownCodes;
};

// Collects the warnings the service logs.
class LogCapture {
public:
    // `log_` is declared after `lines_`, so the list exists before the first line can arrive and
    // until the log is gone. Create the capture before the call whose warnings matter.
    LogCapture()
        : log_([this](std::string_view line) { lines_.append(QString::fromUtf8(line.data(), qsizetype(line.size()))); }) {}

    // Matches part of a line, so a test can give just the fixed beginning of a message that ends
    // in error text.
    bool contains(const QString &text) const {
        return std::any_of(lines_.cbegin(), lines_.cend(), [&](const QString &line) { return line.contains(text); });
    }

private:
    QStringList lines_;
    vexal::Log log_;
};

TEST(OpenPgpServiceTest, EnsureKeyCreatesOneKeyAndLoadsItAfterwards) {
    FakeServerAccount account;
    Device device(account);
    EXPECT_FALSE(device.service.isReady());
    EXPECT_FALSE(runTask(device.service.hasLocalKey(kAlice)));

    // True means that a key was created; false, as in the later calls, means that an existing one
    // was used.
    EXPECT_TRUE(runTask(device.service.ensureKey(kAlice, kPassword), 30s));
    EXPECT_TRUE(device.service.isReady());
    EXPECT_TRUE(runTask(device.service.hasLocalKey(kAlice)));
    const auto fingerprint = device.service.fingerprint().value_or(QString());
    // A fingerprint of 20 bytes written as upper-case hex gives 40 characters, without spaces.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{40}$")).match(fingerprint).hasMatch());
    const auto code = device.service.recoveryCode().value_or(QString());
    EXPECT_EQ(code.size(), 12);

    const auto stored = device.store->myKeys.value(kAlice);
    // The store holds the private key in the same form in which the service hands it out.
    EXPECT_EQ(stored.privateKeyEncrypted, device.service.privateKey());
    EXPECT_EQ(stored.publicKey, device.service.publicKey());
    EXPECT_EQ(stored.fingerprint, fingerprint);
    // The fake store takes the code out of the key record and keeps it separately, so it is looked
    // up in `codes`.
    EXPECT_EQ(device.store->codes.value(kAlice), code);
    ASSERT_EQ(device.notifications->stored.size(), 1);
    // The bridge gets the password together with the private key.
    EXPECT_EQ(device.notifications->stored.front(), qMakePair(kPassword, *device.service.privateKey()));

    // The second call reports no creation, and the unchanged fingerprint shows that the key was
    // not replaced.
    EXPECT_FALSE(runTask(device.service.ensureKey(kAlice, kPassword)));
    EXPECT_EQ(device.service.fingerprint(), fingerprint);

    // Another service over the same store (the next start) loads the same key and code.
    OpenPgpService restarted(device.store, library(), nullptr);
    EXPECT_FALSE(runTask(restarted.ensureKey(kAlice, kPassword)));
    EXPECT_EQ(restarted.fingerprint(), fingerprint);
    EXPECT_EQ(restarted.recoveryCode(), code);
}

TEST(OpenPgpServiceTest, ConcurrentEnsureKeyCallsCreateOneKey) {
    FakeServerAccount account;
    Device device(account);
    // QCoro tasks begin running when they are called, so the second request is made before the
    // first result is awaited. Awaiting the first before calling the second would no longer test
    // overlapping calls.
    auto both = [&]() -> QCoro::Task<int> {
        auto first = device.service.ensureKey(kAlice, kPassword);
        auto second = device.service.ensureKey(kAlice, kPassword);
        const bool createdByFirst = co_await std::move(first);
        const bool createdBySecond = co_await std::move(second);
        co_return int(createdByFirst) + int(createdBySecond);
    };
    // One call reports a creation and the other does not: 1 + 0 = 1. Two keys would give 2.
    EXPECT_EQ(runTask(both(), 30s), 1);
    EXPECT_EQ(device.store->saves, 1);
}

TEST(OpenPgpServiceTest, KeyIsKeptWhenTheKeychainRefusesTheRecoveryCode) {
    FakeServerAccount account;
    Device device(account);
    // The fake now throws before it inserts the record. A record found in `myKeys` below therefore
    // means that the service saved the key again without the code.
    device.store->refuseCodes = true;
    LogCapture log;
    EXPECT_TRUE(runTask(device.service.ensureKey(kAlice, kPassword), 30s));
    EXPECT_TRUE(device.store->myKeys.contains(kAlice));
    EXPECT_TRUE(log.contains(QStringLiteral("[openpgp] recovery code not kept: keychain locked")));
    // The code stays known for this session, so it can still be escrowed and shown.
    EXPECT_EQ(device.service.recoveryCode().value_or(QString()).size(), 12);
}

TEST(OpenPgpServiceTest, PeersExchangeMessagesKeyedByBareJid) {
    FakeServerAccount aliceAccount;
    FakeServerAccount bobAccount;
    Device alice(aliceAccount);
    Device bob(bobAccount);
    runTask(alice.service.ensureKey(kAlice, kPassword), 30s);
    runTask(bob.service.ensureKey(kBob, QStringLiteral("bob pw")), 30s);
    // Registered under Bob's phone but found below under the bare address and under his laptop,
    // because the part after the slash is dropped.
    alice.service.registerPeerKey(kBob + QStringLiteral("/phone"), *bob.service.publicKey());
    bob.service.registerPeerKey(kAlice, *alice.service.publicKey());
    EXPECT_TRUE(alice.service.hasPeerKey(kBob));
    EXPECT_TRUE(alice.service.hasPeerKey(kBob + QStringLiteral("/laptop")));

    // The Cyrillic body checks that text outside ASCII survives the round trip.
    const QString text = QStringLiteral("<payload><body xmlns='jabber:client'>Привет</body></payload>");
    // The same ciphertext is read by Bob and then by Alice herself, so it has to be encrypted to
    // the sender's key as well as to the recipient's.
    const auto ciphertext = runTask(alice.service.encryptTo(kBob + QStringLiteral("/laptop"), text), 30s);
    EXPECT_TRUE(ciphertext.startsWith("-----BEGIN PGP MESSAGE-----"));
    EXPECT_EQ(runTask(bob.service.decryptFrom(ciphertext, kAlice + QStringLiteral("/desk")), 30s), text);
    // A carbon of the sent message is verified with the own key.
    EXPECT_EQ(runTask(alice.service.decryptFrom(ciphertext, kAlice), 30s), text);

    // Caught by hand because the message matters too: it names the bare address, without the `/x`.
    try {
        runTask(alice.service.encryptTo(QStringLiteral("carol@example.org/x"), text));
        FAIL() << "encrypted without a key";
    } catch (const PgpException &error) {
        EXPECT_EQ(error.text(), "no key for carol@example.org");
    }
}

// Each case breaks one condition for reading a message, and the answer is an empty optional, not
// an exception.
TEST(OpenPgpServiceTest, DecryptFromAnswersNoneForWhatItCannotReadOrAttribute) {
    // Sharing one account has no effect here, since none of these devices publishes or fetches.
    FakeServerAccount account;
    Device alice(account);
    Device bob(account);
    Device carol(account);
    const auto carolJid = QStringLiteral("carol@example.org");
    runTask(alice.service.ensureKey(kAlice, kPassword), 30s);
    runTask(bob.service.ensureKey(kBob, QStringLiteral("bob pw")), 30s);
    runTask(carol.service.ensureKey(carolJid, QStringLiteral("carol pw")), 30s);
    alice.service.registerPeerKey(kBob, *bob.service.publicKey());
    bob.service.registerPeerKey(kAlice, *alice.service.publicKey());
    // Bob knows Carol's key, so her false claim fails on the signature and not for want of a key.
    bob.service.registerPeerKey(carolJid, *carol.service.publicKey());
    const auto ciphertext = runTask(alice.service.encryptTo(kBob, QStringLiteral("hi")), 30s);

    // Claimed by someone else than the signer.
    EXPECT_EQ(runTask(bob.service.decryptFrom(ciphertext, carolJid), 30s), std::nullopt);
    // A sender whose key is unknown is checked against the own key, and fails.
    EXPECT_EQ(runTask(bob.service.decryptFrom(ciphertext, QStringLiteral("dave@example.org")), 30s), std::nullopt);
    // Not for this key.
    carol.service.registerPeerKey(kAlice, *alice.service.publicKey());
    // Carol can check Alice's signature, which leaves decryption as the step that fails.
    EXPECT_EQ(runTask(carol.service.decryptFrom(ciphertext, kAlice), 30s), std::nullopt);
    EXPECT_EQ(runTask(bob.service.decryptFrom(QStringLiteral("garbage"), kAlice), 30s), std::nullopt);
    // No own key yet.
    OpenPgpService fresh(std::make_shared<FakeKeyStore>(), library(), nullptr);
    // The sender is known, so the missing own key is the sole reason for the empty answer.
    fresh.registerPeerKey(kAlice, *alice.service.publicKey());
    EXPECT_EQ(runTask(fresh.decryptFrom(ciphertext, kAlice)), std::nullopt);
}

TEST(OpenPgpServiceTest, PreloadTakesStoredPeerKeysWithAKey) {
    FakeServerAccount account;
    Device device(account);
    const auto peer = [](const QString &jid, std::optional<QString> key) {
        PeerKey record;
        record.jid = jid;
        record.publicKey = std::move(key);
        return record;
    };
    // Four records, of which one is usable: Bob's has both an address and a key. The others have
    // no key, an empty key and an empty address.
    device.store->peerKeys = {peer(kBob, QStringLiteral("bob key")), peer(QStringLiteral("nokey@example.org"), {}),
                              peer(QStringLiteral("empty@example.org"), QString()),
                              peer(QString(), QStringLiteral("orphan"))};
    runTask(device.service.preloadPeerKeys());
    EXPECT_TRUE(device.service.hasPeerKey(kBob + QStringLiteral("/res")));
    EXPECT_FALSE(device.service.hasPeerKey(QStringLiteral("nokey@example.org")));
    EXPECT_FALSE(device.service.hasPeerKey(QStringLiteral("empty@example.org")));
    EXPECT_FALSE(device.service.hasPeerKey(QString()));
}

TEST(OpenPgpServiceTest, EscrowNeedsAKeyAndRestoresWithCodeOrPassword) {
    FakeServerAccount account;
    Device original(account);
    // Before `ensureKey` there is nothing to escrow, and the service says so by throwing.
    try {
        runTask(original.service.escrowBlob());
        FAIL() << "escrowed without a key";
    } catch (const PgpException &error) {
        EXPECT_EQ(error.text(), "no secret key to escrow");
    }
    runTask(original.service.ensureKey(kAlice, kPassword), 30s);
    // One blob serves all three restores below: it opens with the recovery code or with the
    // account password.
    const auto blob = runTask(original.service.escrowBlob(), 30s);
    const auto code = *original.service.recoveryCode();

    Device withCode(account);
    // Typed the way a person might, in lower case and with a hyphen after the fourth character:
    // `ABCDEFGHJKLM` becomes `abcd-efghjklm`. The restore has to accept both changes.
    const auto typed = code.toLower().insert(4, QLatin1Char('-'));
    EXPECT_EQ(runTask(withCode.service.importKey(kAlice, kPassword, typed, blob, original.service.publicKey()), 30s),
              *original.service.privateKey());
    EXPECT_EQ(withCode.service.fingerprint(), original.service.fingerprint());
    // The code is kept as it was typed, hyphen included, and not in its original form.
    EXPECT_EQ(withCode.store->codes.value(kAlice), typed);
    // A restored key is passed to the notification bridge just like a created one.
    EXPECT_EQ(withCode.notifications->stored.size(), 1);

    Device withPassword(account);
    runTask(withPassword.service.importKeyWithPassword(kAlice, kPassword, blob, std::nullopt), 30s);
    EXPECT_TRUE(withPassword.service.isReady());
    // The device does not know the code, and no earlier code survives in its keychain.
    EXPECT_EQ(withPassword.service.recoveryCode(), QString());
    EXPECT_EQ(withPassword.store->codes.value(kAlice, QStringLiteral("<none>")), QString());

    Device wrong(account);
    // The password is right and would open the blob, yet `importKey` fails: trying the password
    // after a wrong code is left to `initializeOwnKey`.
    EXPECT_THROW(runTask(wrong.service.importKey(kAlice, kPassword, QStringLiteral("ZZZZZZZZZZZZ"), blob, std::nullopt),
                         30s),
                 PgpException);
    EXPECT_FALSE(wrong.service.isReady());
    // A failed restore leaves no record behind.
    EXPECT_TRUE(wrong.store->myKeys.isEmpty());
}

TEST(OpenPgpServiceTest, RestoreRefusesAPublishedKeyOfAnotherKeyPair) {
    FakeServerAccount account;
    Device original(account);
    // Same address and same password as the original, so the two devices differ in nothing but
    // their key pair.
    Device other(account);
    runTask(original.service.ensureKey(kAlice, kPassword), 30s);
    runTask(other.service.ensureKey(kAlice, kPassword), 30s);
    const auto blob = runTask(original.service.escrowBlob(), 30s);

    Device restoring(account);
    // The password does open this blob, so the exception comes from the public key, which belongs
    // to the other pair.
    EXPECT_THROW(runTask(restoring.service.importKeyWithPassword(kAlice, kPassword, blob, other.service.publicKey()),
                         30s),
                 PgpException);
    EXPECT_FALSE(restoring.service.isReady());
}

TEST(OpenPgpServiceTest, PublishedPublicKeyMatchingAndAdoption) {
    FakeServerAccount account;
    Device device(account);
    Device other(account);
    // Without an own key nothing matches.
    EXPECT_FALSE(device.service.matchesPublishedPublic(QStringLiteral("anything")));
    runTask(device.service.ensureKey(kAlice, kPassword), 30s);
    runTask(other.service.ensureKey(kAlice, kPassword), 30s);
    const auto own = *device.service.publicKey();
    EXPECT_TRUE(device.service.matchesPublishedPublic(own));
    EXPECT_FALSE(device.service.matchesPublishedPublic(*other.service.publicKey()));
    EXPECT_FALSE(device.service.matchesPublishedPublic(QStringLiteral("not a key")));

    // The count taken here shows that an empty key and a foreign key are ignored without a write,
    // while the own key is saved exactly once more.
    const auto saves = device.store->saves;
    runTask(device.service.applyPublicKey(QString()));
    runTask(device.service.applyPublicKey(*other.service.publicKey()));
    EXPECT_EQ(device.service.publicKey(), own);
    EXPECT_EQ(device.store->saves, saves);

    runTask(device.service.applyPublicKey(own));
    EXPECT_EQ(device.service.fingerprint(), device.store->myKeys.value(kAlice).fingerprint);
    EXPECT_EQ(device.store->saves, saves + 1);
}

// Own-key initialisation across devices of one account, with the server's
// key nodes shared between them.
class OwnKeyInitialisationTest : public ::testing::Test {
protected:
    // Gives each test an account that already has a published key and an escrow sealed with
    // `kPassword`. The tests then bring in a second device with different knowledge.
    void SetUp() override {
        first_ = std::make_unique<Device>(account_);
        first_->signIn(kPassword);
    }

    // Declared before the device, which holds a reference to it, and so destroyed after it.
    FakeServerAccount account_;
    std::unique_ptr<Device> first_;
};

TEST_F(OwnKeyInitialisationTest, FirstDeviceCreatesPublishesAndShowsTheCodeOnce) {
    EXPECT_TRUE(first_->service.isReady());
    ASSERT_EQ(first_->shownCodes.size(), 1);
    EXPECT_EQ(first_->shownCodes.front(), first_->service.recoveryCode());
    EXPECT_EQ(account_.publicKey, first_->service.publicKey());
    // The fake directory publishes an escrow only when the service knows the recovery code, so
    // this also shows that the code was set before publishing.
    EXPECT_TRUE(account_.escrow.has_value());
    EXPECT_EQ(first_->directory.publications, 1);

    // The next session keeps the key and shows nothing.
    first_->signIn(kPassword);
    // Still 1: the second sign-in found the local key equal to the published one.
    EXPECT_EQ(first_->shownCodes.size(), 1);
    EXPECT_EQ(account_.publicKey, first_->service.publicKey());
}

TEST_F(OwnKeyInitialisationTest, NewDeviceWithTheRecoveryCodeAdoptsTheEscrowedKey) {
    Device second(account_);
    // Spaces around the code and lower-case letters must not prevent the restore.
    const auto typed = QStringLiteral("  ") + first_->service.recoveryCode()->toLower() + QStringLiteral(" ");
    second.signIn(kPassword, typed);
    EXPECT_EQ(second.service.fingerprint(), first_->service.fingerprint());
    EXPECT_EQ(second.service.publicKey(), first_->service.publicKey());
    // Nothing new was created, so there is no code to show.
    EXPECT_TRUE(second.shownCodes.isEmpty());
    // The surrounding spaces are removed, but the lower case stays.
    EXPECT_EQ(second.service.recoveryCode(), typed.trimmed());
}

TEST_F(OwnKeyInitialisationTest, WrongRecoveryCodeFallsBackToThePassword) {
    Device second(account_);
    LogCapture log;
    // The wrong code is tried first and logged, then the password opens the same escrow.
    second.signIn(kPassword, QStringLiteral("WRONGWRONG22"));
    EXPECT_TRUE(log.contains(QStringLiteral("[openpgp] recovery-code restore failed: ")));
    EXPECT_EQ(second.service.fingerprint(), first_->service.fingerprint());
    EXPECT_TRUE(second.shownCodes.isEmpty());
    // The rejected code is not kept. The result is an empty string, as after any restore by
    // password.
    EXPECT_EQ(second.service.recoveryCode(), QString());
}

TEST_F(OwnKeyInitialisationTest, WhenNeitherUnlocksANewKeyIsCreatedAndShown) {
    Device second(account_);
    LogCapture log;
    // The escrow was sealed with the old password, so neither secret opens it and the service
    // falls through to creating a key.
    second.signIn(QStringLiteral("changed password"), QStringLiteral("WRONGWRONG22"));
    EXPECT_TRUE(log.contains(QStringLiteral("[openpgp] password escrow restore failed: ")));
    EXPECT_NE(second.service.fingerprint(), first_->service.fingerprint());
    ASSERT_EQ(second.shownCodes.size(), 1);
    EXPECT_EQ(second.shownCodes.front(), second.service.recoveryCode());
    // The new key replaces the published one.
    EXPECT_EQ(account_.publicKey, second.service.publicKey());
}

TEST_F(OwnKeyInitialisationTest, LocalKeyDifferentFromThePublishedOneIsReplacedByTheEscrow) {
    Device second(account_);
    // Called directly, `ensureKey` creates a key without publishing it, which gives the device a
    // local key that the server does not know.
    runTask(second.service.ensureKey(kAlice, kPassword), 30s);
    // The precondition of this test: with equal fingerprints there would be nothing to replace.
    ASSERT_NE(second.service.fingerprint(), first_->service.fingerprint());
    LogCapture log;
    second.signIn(kPassword);
    EXPECT_TRUE(log.contains(QStringLiteral("[openpgp] local key != PEP public; restoring from escrow")));
    EXPECT_EQ(second.service.fingerprint(), first_->service.fingerprint());
    // The stored record must change as well, or the next start would load the old key again.
    EXPECT_EQ(second.store->myKeys.value(kAlice).fingerprint, first_->service.fingerprint());
    EXPECT_TRUE(log.contains(QStringLiteral("[openpgp] init done ready=true native=true fp=") +
                             *first_->service.fingerprint()));
}

TEST_F(OwnKeyInitialisationTest, RestoreWithoutAPublishedKeyAdoptsItLater) {
    // Kept aside so that the account can lose its public key while the escrow stays, and get it
    // back later.
    const auto publicKey = account_.publicKey;
    account_.publicKey.reset();
    Device second(account_);
    second.signIn(kPassword);
    // The service is ready with the private key alone; the fingerprint stays unknown until the
    // public key arrives through `applyPublicKey`.
    EXPECT_EQ(second.service.fingerprint(), std::nullopt);
    EXPECT_TRUE(second.service.isReady());
    account_.publicKey = publicKey;
    runTask(second.service.applyPublicKey(*publicKey));
    EXPECT_EQ(second.service.fingerprint(), first_->service.fingerprint());
}

TEST_F(OwnKeyInitialisationTest, FailuresAreLoggedAndNothingRunsWithoutTheLibrary) {
    Device failing(account_);
    // Both fetches now throw. The device must not end up with a new key, because it could not
    // learn whether the account already has one.
    failing.directory.failFetches = true;
    LogCapture log;
    failing.signIn(kPassword);
    EXPECT_TRUE(log.contains(QStringLiteral("[openpgp] key init failed: connection lost")));
    EXPECT_FALSE(failing.service.isReady());

    Device withoutLibrary(account_, missingLibrary());
    withoutLibrary.signIn(kPassword);
    // Zero fetches show that initialisation stops before it asks the server anything.
    EXPECT_EQ(withoutLibrary.directory.fetches, 0);
    EXPECT_FALSE(withoutLibrary.service.isReady());
    EXPECT_FALSE(withoutLibrary.service.isNativeAvailable());
}

} // namespace
} // namespace ostrel
