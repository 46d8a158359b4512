/*
 * Runs the keychain store and the two stores above it where no keychain can be reached, and checks
 * how the failure travels upwards. KeychainSecureStore throws SecureStoreUnavailable;
 * CredentialStore turns that into an outcome on lookup, into no value on load, and lets it out on
 * save; PresenceStore logs it and carries on in both directions. The fixture collects the log
 * lines so that each test can compare them with what the caller saw. The last test also searches
 * the home directory for the text that could not be stored.
 */
#include "data/local/keychain_secure_store.h"
#include "data/network/credential_store.h"
#include "data/network/presence_prefs.h"
#include "keychain_test_mode.h"
#include "run_task.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace ostrel {
namespace {

using testing::runTask;

// No D-Bus session at all: every access must fail, promptly or at the time
// limit, but never hang and never fall back to a file.
class KeychainWithoutServiceTest : public ::testing::Test {
protected:
    void SetUp() override { OSTREL_REQUIRE_KEYCHAIN_MODE("no-service"); }

    // Generous against a hang, since the store may take its full time limit.
    static constexpr std::chrono::seconds noHang{15};

    KeychainSecureStore keychain{QStringLiteral("OstrelTest")};
    QStringList lines;
    // Captures the fixture, so one log serves both stores and keeps their lines in call order.
    std::function<void(const QString &)> log = [this](const QString &line) { lines.append(line); };
};

// Any file below the (private) home directory that holds the text.
QStringList filesContaining(const QByteArray &text) {
    QStringList found;
    // Hidden takes in dot files and what lies under dot directories, where programs usually keep
    // settings.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found.append(file.fileName());
    }
    return found;
}

// Without a bus QtKeychain reports only a generic error ("Could not
// connect: …"); the store tells it apart as "no keychain at all".
TEST_F(KeychainWithoutServiceTest, EveryAccessSaysThereIsNoKeychain) {
    // The lambdas drop the differing results, so that all three operations fit one table as
    // Task<>. Each coroutine reaches its captures through its lambda object, which must therefore
    // outlive the run; the vector sees to that.
    const std::vector<std::pair<const char *, std::function<QCoro::Task<>()>>> accesses{
        {"read", [&]() -> QCoro::Task<> { co_await keychain.read(QStringLiteral("k")); }},
        {"write", [&]() -> QCoro::Task<> { co_await keychain.write(QStringLiteral("k"), QStringLiteral("v")); }},
        {"delete", [&]() -> QCoro::Task<> { co_await keychain.remove(QStringLiteral("k")); }},
    };
    for (const auto &[operation, access] : accesses) {
        try {
            // Only the unavailable kind is caught below. Another exception would escape the loop
            // and fail the test, which is how a plain SecureStoreError is told apart here.
            runTask(access(), noHang);
            ADD_FAILURE() << operation << " should fail";
        } catch (const SecureStoreUnavailable &error) {
            const QString text = QString::fromUtf8(error.what());
            EXPECT_TRUE(text.startsWith(QStringLiteral("keychain %1 failed: ").arg(operation))) << error.what();
            EXPECT_TRUE(text.endsWith(u"(no session bus)")) << error.what();
        }
    }
}

TEST_F(KeychainWithoutServiceTest, TheCredentialLookupSaysTheStoreIsUnavailable) {
    const CredentialLookup found = runTask(CredentialStore(keychain, log).lookup(), noHang);
    EXPECT_EQ(found.outcome, CredentialLookup::Outcome::storeUnavailable);
    EXPECT_EQ(found.credentials, std::nullopt);
    EXPECT_TRUE(found.error.startsWith(u"keychain read failed: ")) << found.error.toStdString();
    // The error handed to the caller and the logged text are the same, apart from the log prefix.
    EXPECT_EQ(lines, QStringList{"[CredentialStore] load FAILED: " + found.error});
}

TEST_F(KeychainWithoutServiceTest, LoadsGiveNothingAndLogTheFailure) {
    EXPECT_EQ(runTask(CredentialStore(keychain, log).load(), noHang), std::nullopt);
    EXPECT_EQ(runTask(PresenceStore(keychain, log).load(), noHang), StoredPresence{});
    // An assertion that stops the test, because the next lines index into the list.
    ASSERT_EQ(lines.size(), 2);
    // The prefix ends before "failed" or "did not finish", so a prompt refusal and a time-out both
    // match.
    EXPECT_TRUE(lines[0].startsWith("[CredentialStore] load FAILED: keychain read ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("[PresenceStore] load FAILED: keychain read ")) << lines[1].toStdString();
}

TEST_F(KeychainWithoutServiceTest, SavesFailClearlyAndWriteNoPlainTextFile) {
    const StoredCredentials credentials{"alice@example.org", "unmistakable-password-8d1c", "h"};
    // EXPECT_THROW also accepts derived types, so SecureStoreUnavailable satisfies it. A caller
    // learns that the credentials were not kept, while the presence save below reports its failure
    // in the log alone.
    EXPECT_THROW(runTask(CredentialStore(keychain, log).save(credentials), noHang), SecureStoreError);
    EXPECT_NO_THROW(runTask(PresenceStore(keychain, log).save(StoredPresence{.standardId = QString("unmistakable-status-8d1c")}),
                            noHang));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("[CredentialStore] save FAILED: keychain write ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("[PresenceStore] save FAILED: keychain write ")) << lines[1].toStdString();

    // Searched after both saves have failed, with texts odd enough that a match would point to one
    // of them.
    EXPECT_EQ(filesContaining("unmistakable-password-8d1c"), QStringList{});
    EXPECT_EQ(filesContaining("unmistakable-status-8d1c"), QStringList{});
}

} // namespace
} // namespace ostrel
