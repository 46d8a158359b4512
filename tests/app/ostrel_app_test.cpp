// The window's root without a window: start-up, sign-in, connection events,
// sign-out and the badge, over a real store and a scripted transport.
#include "ostrel_app.h"

#include "data/local/in_memory_secure_store.h"
#include "data/network/credential_store.h"
#include "presentation/models/chat_view_model.h"

#include "run_task.h"
#include "scripted_native_link.h"
#include "wait_until.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::runTask;
using testing::waitUntil;

const StoredCredentials kStored{QStringLiteral("alice@example.org"), QStringLiteral("pw"),
                                QStringLiteral("example.org")};

// A keychain that answers only after a few failures, counting the reads.
class FlakyStore : public InMemorySecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        if (reads <= failuresLeft)
            throw SecureStoreError("keychain locked");
        auto reading = InMemorySecureStore::read(std::move(key));
        co_return co_await std::move(reading);
    }
    // Deleting takes a while, as with a real keychain.
    QCoro::Task<> remove(QString key) override {
        if (slowRemoves) {
            vexal::Completion<bool> later;
            QTimer::singleShot(50, [later]() mutable { later.complete(true); });
            co_await later;
        }
        auto removing = InMemorySecureStore::remove(std::move(key));
        co_await std::move(removing);
    }
    int reads = 0;
    int failuresLeft = 0;
    bool slowRemoves = false;
};

// No Secret Service answers at all: every access says so.
class MissingStore : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override {
        ++accesses;
        throw SecureStoreUnavailable("no Secret Service");
        co_return std::nullopt;
    }
    QCoro::Task<> write(QString, QString) override {
        ++accesses;
        throw SecureStoreUnavailable("no Secret Service");
        co_return;
    }
    QCoro::Task<> remove(QString) override {
        ++accesses;
        throw SecureStoreUnavailable("no Secret Service");
        co_return;
    }
    int accesses = 0;
};

class OstrelAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void TearDown() override {
        if (app)
            runTask(app->shutdown(), 10s);
    }

    std::unique_ptr<OstrelApp> makeApp(QString instance = {}, std::shared_ptr<SecureStore> store = {}) {
        OstrelAppSetup setup;
        setup.dataDir = folder.path();
        setup.instance = std::move(instance);
        setup.serviceDomain = QStringLiteral("example.org");
        setup.secureStore = store ? store : keychain;
        setup.makeVolatileStore = [] { return std::make_shared<InMemorySecureStore>(); };
        setup.showUnreadCount = [this](qint64 count) { badges.push_back(count); };
        setup.serviceOptions.linkFactory = peer->factory();
        setup.credentialRetryWaits = {retryWait, retryWait, retryWait};
        return std::make_unique<OstrelApp>(std::move(setup));
    }

    void storeCredentials() { keychain->entries.insert(CredentialStore::storageKey, CredentialStore::encode(kStored)); }

    void signIn() {
        app->login(kStored.jid, kStored.password, kStored.host, QString());
        waitUntil([&] { return app->screen() == u"shell"; });
    }

    void emitState(XmppEventType type, std::optional<QString> body = std::nullopt) {
        app->session()->service().state().add(XmppEvent{.type = type, .body = std::move(body)});
    }

    std::optional<StoredCredentials> storedCredentials() {
        return CredentialStore::decode(keychain->entries.value(CredentialStore::storageKey));
    }

    QTemporaryDir folder;
    std::shared_ptr<FlakyStore> keychain = std::make_shared<FlakyStore>();
    std::shared_ptr<testing::ScriptedPeer> peer = std::make_shared<testing::ScriptedPeer>();
    std::chrono::milliseconds retryWait = 400ms;
    std::vector<qint64> badges;
    std::unique_ptr<OstrelApp> app;
};

TEST_F(OstrelAppTest, NothingStoredShowsTheLoginScreenAtOnce) {
    retryWait = 2s;
    app = makeApp();
    EXPECT_EQ(app->screen(), "booting");
    QElapsedTimer clock;
    clock.start();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(keychain->reads, 1);
    EXPECT_EQ(badges, std::vector<qint64>{0});
}

TEST_F(OstrelAppTest, AFailingKeychainIsAskedAgainUntilItAnswers) {
    retryWait = 10ms;
    storeCredentials();
    keychain->failuresLeft = 2;
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"shell"; });
    EXPECT_EQ(keychain->reads, 3);
    EXPECT_EQ(app->chat()->ownJid(), kStored.jid);
    EXPECT_TRUE(app->connecting());
}

TEST_F(OstrelAppTest, AKeychainThatKeepsFailingEndsOnTheLoginScreen) {
    retryWait = 10ms;
    storeCredentials();
    keychain->failuresLeft = 100;
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(keychain->reads, 3);
    EXPECT_EQ(app->loginError(), "");
}

TEST_F(OstrelAppTest, WithoutAKeychainTheLoginScreenSaysSoAndTheAccountIsKeptForThisRunOnly) {
    auto missing = std::make_shared<MissingStore>();
    app = makeApp({}, missing);
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(app->loginError(), OstrelApp::kNoKeyring);
    EXPECT_EQ(missing->accesses, 1) << "a missing keychain is not asked again";

    signIn();
    EXPECT_EQ(app->loginError(), "");
    emitState(XmppEventType::connected);
    app->signOut();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(missing->accesses, 1) << "nothing is saved or cleared in a keychain that is not there";
}

TEST_F(OstrelAppTest, AProfileNeverReadsNorWritesTheStoredCredentials) {
    storeCredentials();
    app = makeApp(QStringLiteral("work"));
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(keychain->reads, 0);

    keychain->entries.remove(CredentialStore::storageKey);
    signIn();
    emitState(XmppEventType::connected);
    runFor(50ms);
    EXPECT_EQ(storedCredentials(), std::nullopt);

    storeCredentials();
    app->signOut();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(storedCredentials(), kStored) << "a profile's sign-out leaves the default instance's account alone";
}

TEST_F(OstrelAppTest, TheFirstConnectionSavesTheCredentialsAndClearsTheBusyFlag) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    signIn();
    EXPECT_TRUE(app->connecting());
    EXPECT_EQ(storedCredentials(), std::nullopt) << "nothing is kept before the server accepted it";

    emitState(XmppEventType::connected);
    waitUntil([&] { return storedCredentials().has_value(); });
    EXPECT_EQ(storedCredentials(), kStored);
    EXPECT_FALSE(app->connecting());
    EXPECT_EQ(app->connectionError(), "");
}

TEST_F(OstrelAppTest, OnlyAFirstConnectionThatNeverCameUpReportsTheServerUnreachable) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    signIn();
    emitState(XmppEventType::disconnected);
    EXPECT_EQ(app->connectionError(), OstrelApp::kUnreachable);
    EXPECT_FALSE(app->connecting());

    emitState(XmppEventType::reconnecting);
    EXPECT_TRUE(app->connecting());
    EXPECT_EQ(app->connectionError(), "");
    emitState(XmppEventType::connected);
    emitState(XmppEventType::disconnected);
    EXPECT_EQ(app->connectionError(), "") << "a sign-in that was connected shows no error";
}

TEST_F(OstrelAppTest, RejectedCredentialsReturnToTheLoginScreenWithTheirText) {
    storeCredentials();
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"shell"; });
    keychain->slowRemoves = true;
    emitState(XmppEventType::authFailed);
    // The service reports the hang-up while the stored account is forgotten.
    ASSERT_NE(app->session(), nullptr);
    emitState(XmppEventType::disconnected);
    waitUntil([&] { return app->loginError() == OstrelApp::kIncorrectCredentials; });
    EXPECT_EQ(app->screen(), "login");
    EXPECT_EQ(app->connectionError(), "");
    EXPECT_FALSE(app->connecting());
    EXPECT_EQ(storedCredentials(), std::nullopt);
    EXPECT_EQ(app->session(), nullptr);
}

TEST_F(OstrelAppTest, TheRecoveryCodeIsOfferedOncePerSignIn) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    signIn();
    QSignalSpy offered(app.get(), &OstrelApp::recoveryCodeReady);
    emitState(XmppEventType::keyBackupRequired, QString());
    emitState(XmppEventType::keyBackupRequired, QStringLiteral("ABCD-EFGH-JKLM"));
    emitState(XmppEventType::keyBackupRequired, QStringLiteral("ABCD-EFGH-JKLM"));
    ASSERT_EQ(offered.count(), 1);
    EXPECT_EQ(offered.first().first().toString(), "ABCD-EFGH-JKLM");
}

TEST_F(OstrelAppTest, SignOutForgetsTheAccountAndZeroesTheBadge) {
    storeCredentials();
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"shell"; });
    emitState(XmppEventType::connected);
    badges.clear();
    app->signOut();
    EXPECT_EQ(app->screen(), "login") << "the shell goes at once";
    EXPECT_EQ(app->chat(), nullptr);
    waitUntil([&] { return !badges.empty(); });
    EXPECT_EQ(app->session(), nullptr);
    EXPECT_EQ(storedCredentials(), std::nullopt);
    ASSERT_FALSE(badges.empty());
    EXPECT_EQ(badges.back(), 0);
    EXPECT_FALSE(app->connecting());
}

TEST_F(OstrelAppTest, ANewLoginReplacesTheSignedInAccount) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    signIn();
    app->login(QStringLiteral("bob@example.org"), QStringLiteral("pw2"), kStored.host, QString());
    waitUntil([&] { return app->chat() && app->chat()->ownJid() == u"bob@example.org"; });
    EXPECT_EQ(app->session()->service().ownBareJid(), "bob@example.org");
}

TEST_F(OstrelAppTest, RetryWithoutAnAccountOnlyClearsTheError) {
    app = makeApp();
    app->setSampleConnectionError(OstrelApp::kUnreachable);
    app->retryConnect();
    EXPECT_EQ(app->connectionError(), "");
    EXPECT_FALSE(app->connecting());
}

} // namespace
} // namespace ostrel
