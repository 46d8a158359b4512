#include "data/local/keychain_secure_store.h"
#include "data/network/credential_store.h"
#include "keychain_test_mode.h"
#include "run_task.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runTask;

// A session bus that runs no Secret Service: the bus starts one on demand
// (gnome-keyring is installed), and that one has no login keyring and no
// display to ask for one. So it is there, holds nothing, and refuses to
// store: a refusing keychain, not a missing one.
class KeychainBusOnlyTest : public ::testing::Test {
protected:
    void SetUp() override { OSTREL_REQUIRE_KEYCHAIN_MODE("bus-only"); }

    KeychainSecureStore keychain{QStringLiteral("OstrelTest")};
};

TEST_F(KeychainBusOnlyTest, ReadsFindNothingAndWritesAreRefusedButNotForWantOfAKeychain) {
    EXPECT_EQ(runTask(keychain.read(QStringLiteral("k")), 15s), std::nullopt);
    EXPECT_NO_THROW(runTask(keychain.remove(QStringLiteral("k")), 15s));
    try {
        runTask(keychain.write(QStringLiteral("k"), QStringLiteral("v")), 15s);
        ADD_FAILURE() << "the write should be refused";
    } catch (const SecureStoreUnavailable &error) {
        ADD_FAILURE() << "the service is there: " << error.what();
    } catch (const SecureStoreError &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).startsWith(u"keychain write failed: ")) << error.what();
    }

    QStringList lines;
    CredentialStore credentials(keychain, [&](const QString &line) { lines.append(line); });
    EXPECT_EQ(runTask(credentials.lookup(), 15s).outcome, CredentialLookup::Outcome::nothingStored);
    EXPECT_EQ(lines, QStringList{"[CredentialStore] load: no item"});
}

} // namespace
} // namespace ostrel
