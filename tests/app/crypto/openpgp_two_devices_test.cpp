#include "crypto/chat_database_key_store.h"
#include "crypto/openpgp_service.h"
#include "crypto/pgp_library_locator.h"
#include "crypto/pgp_native.h"
#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "openpgp_fakes.h"
#include "run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeKeyDirectory;
using testing::FakeKeyStore;
using testing::FakeServerAccount;
using ostrel::testing::runTask;

const QString kAlice = QStringLiteral("alice@example.org");
const QString kBob = QStringLiteral("bob@example.org");
const QString kPassword = QStringLiteral("correct horse");

PgpNative &library() { return testing::realPgpLibrary(); }

// One of alice's devices: its own data folder with the chat store that keeps
// its keys, and its own keychain.
class FolderDevice {
public:
    FolderDevice(FakeServerAccount &account, const QString &folder, std::shared_ptr<SecureStore> keychain)
        : database_(runTask(ChatDatabase::open(folder, dbNameForJid(kAlice), std::move(keychain)), 10s)),
          service_(std::make_shared<ChatDatabaseKeyStore>(*database_), library(), nullptr),
          directory_(account, service_) {
        QObject::connect(&service_, &OpenPgpService::keyBackupRequired,
                         [this](const QString &code) { shownCodes.append(code); });
    }

    void signIn(std::optional<QString> typedCode = std::nullopt) {
        runTask(service_.initializeOwnKey(kAlice, kPassword, std::move(typedCode), directory_), 60s);
    }

    OpenPgpService &service() { return service_; }
    QStringList shownCodes;

private:
    std::unique_ptr<ChatDatabase> database_;
    OpenPgpService service_;
    FakeKeyDirectory directory_;
};

// The recovery code carries alice's key to a device with an empty data
// folder, which then reads what her first device sent and what was sent to
// her before it existed, and keeps the key in its own folder.
TEST(OpenPgpTwoDevicesTest, ADeviceRestoredWithTheRecoveryCodeReadsWhatTheFirstOneEncrypted) {
    ASSERT_TRUE(library().isAvailable());
    FakeServerAccount account;
    QTemporaryDir firstFolder;
    QTemporaryDir secondFolder;

    FolderDevice first(account, firstFolder.path(), std::make_shared<InMemorySecureStore>());
    first.signIn();
    ASSERT_EQ(first.shownCodes.size(), 1);
    const QString recoveryCode = first.shownCodes.front();

    OpenPgpService bob(std::make_shared<FakeKeyStore>(), library(), nullptr);
    runTask(bob.ensureKey(kBob, QStringLiteral("bob's password")), 60s);
    first.service().registerPeerKey(kBob, *bob.publicKey());
    bob.registerPeerKey(kAlice, *first.service().publicKey());

    const QString sentByFirst = runTask(first.service().encryptTo(kBob, QStringLiteral("Sent from the desk — до встречи")), 30s);
    const QString sentByBob = runTask(bob.encryptTo(kAlice, QStringLiteral("Got it")), 30s);

    const auto secondKeychain = std::make_shared<InMemorySecureStore>();
    {
        FolderDevice second(account, secondFolder.path(), secondKeychain);
        second.signIn(recoveryCode);
        EXPECT_TRUE(second.shownCodes.isEmpty());
        EXPECT_EQ(second.service().fingerprint(), first.service().fingerprint());
        EXPECT_EQ(runTask(second.service().decryptFrom(sentByFirst, kAlice), 30s),
                  QStringLiteral("Sent from the desk — до встречи"));
        second.service().registerPeerKey(kBob, *bob.publicKey());
        EXPECT_EQ(runTask(second.service().decryptFrom(sentByBob, kBob), 30s), QStringLiteral("Got it"));
    }

    // The restored key lives in the second folder now: a restart there needs no escrow.
    account.escrow.reset();
    FolderDevice restarted(account, secondFolder.path(), secondKeychain);
    restarted.signIn();
    EXPECT_TRUE(restarted.shownCodes.isEmpty());
    EXPECT_EQ(restarted.service().fingerprint(), first.service().fingerprint());
    EXPECT_EQ(runTask(restarted.service().decryptFrom(sentByFirst, kAlice), 30s),
              QStringLiteral("Sent from the desk — до встречи"));
}

} // namespace
} // namespace ostrel
