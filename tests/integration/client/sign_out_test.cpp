// Signing out against the real server: a contact sees the account leave at
// once, where a plain close leaves the server holding it for a resumption.
#include "../../app/data/network/xmpp_service_test_support.h"
#include "account_session.h"
#include "test_server.h"
#include "wait_until.h"

#include "vexal/database/database_controller.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeMessageCrypto;
using testing::runFor;
using testing::runTask;
using testing::TestServer;
using testing::waitUntil;

const QString kPassword = QStringLiteral("sign-out-password");

class SignOutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("VEXAL_TEST_NATIVE", "1");
        qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    }

    void SetUp() override {
        alice = TestServer::uniqueUser(QStringLiteral("alice")) + QStringLiteral("@localhost");
        bob = TestServer::uniqueUser(QStringLiteral("bob")) + QStringLiteral("@localhost");
        TestServer::addUser(alice, kPassword);
        TestServer::addUser(bob, kPassword);
        bobDb = runTask(ChatDatabase::open(bobFolder.path(), dbNameForJid(bob), std::make_shared<InMemorySecureStore>()));
        bobService = std::make_unique<XmppService>(*bobDb, TestServer::address(), bobFolder.path(), bob,
                                                   std::nullopt, bobCrypto, kPassword);
    }

    void TearDown() override {
        if (aliceSession)
            runTask(aliceSession->close(), 15s);
        runTask(bobService->disconnect(), 15s);
    }

    // Alice as the app runs her: one AccountSession in her data folder.
    std::unique_ptr<AccountSession> startAlice() {
        auto session = runTask(AccountSession::open(aliceFolder.path(),
                                                    AccountCredentials{.jid = alice, .password = kPassword,
                                                                       .host = TestServer::address()},
                                                    AccountPlatform{.secureStore = aliceSecrets}),
                               15s);
        session->start();
        waitUntil([&] { return session->service().isSessionReady(); }, 20s);
        return session;
    }

    // What bob's store shows of alice.
    bool bobSeesAliceOnline() {
        const auto session = runTask(bobDb->getSession(alice));
        return session && session->isOnline;
    }

    // The stream alice's next start would try to resume.
    std::optional<QString> aliceStoredStreamId() {
        vexal::DatabaseController store(aliceFolder.path());
        runTask(store.initialize());
        const auto state = runTask(store.getSMStateFromLocal(alice));
        return state ? std::optional<QString>(state->id) : std::nullopt;
    }

    QString alice;
    QString bob;
    QTemporaryDir aliceFolder;
    std::shared_ptr<InMemorySecureStore> aliceSecrets = std::make_shared<InMemorySecureStore>();
    std::unique_ptr<AccountSession> aliceSession;
    QTemporaryDir bobFolder;
    FakeMessageCrypto bobCrypto;
    std::unique_ptr<ChatDatabase> bobDb;
    std::unique_ptr<XmppService> bobService;
};

TEST_F(SignOutTest, AContactSeesAClosedAccountStayButASignedOutOneLeaveAtOnce) {
    aliceSession = startAlice();
    bobService->connect();
    waitUntil([&] { return bobService->isSessionReady(); }, 20s);

    // Bob writes first, so alice knows him and approves his subscription.
    runTask(bobService->sendMessage(alice, QStringLiteral("hello")), 15s);
    waitUntil([&] { return !runTask(aliceSession->database().getMessages(bob)).isEmpty(); }, 15s);
    bobService->subscribePresence(alice);
    waitUntil([&] { return bobSeesAliceOnline(); }, 20s);
    waitUntil([&] { return aliceStoredStreamId().has_value(); }, 10s);
    const QString stream = *aliceStoredStreamId();

    // Quitting: the server holds the session for a resumption (minutes), so
    // bob still sees alice, and her next start resumes the same stream.
    runTask(aliceSession->close(), 15s);
    aliceSession.reset();
    runFor(3s);
    EXPECT_TRUE(bobSeesAliceOnline());
    EXPECT_EQ(aliceStoredStreamId(), stream);

    aliceSession = startAlice();
    runFor(500ms);
    EXPECT_EQ(aliceStoredStreamId(), stream) << "the stream was not resumed";
    EXPECT_TRUE(bobSeesAliceOnline());

    // Signing out: bob sees her leave well within the server's hibernation
    // time, and nothing is left for a next start to resume.
    const auto signedOut = std::chrono::steady_clock::now();
    runTask(aliceSession->signOut(), 15s);
    waitUntil([&] { return !bobSeesAliceOnline(); }, 5s);
    EXPECT_LT(std::chrono::steady_clock::now() - signedOut, 5s);
    EXPECT_EQ(aliceStoredStreamId(), std::nullopt);
}

} // namespace
} // namespace ostrel
