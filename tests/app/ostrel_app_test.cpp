// The window's root without a window: start-up, sign-in, connection events,
// sign-out, the badge and the notification bridge, over a real store, a
// scripted transport and a scripted native notification side.
#include "ostrel_app.h"

#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/credential_store.h"
#include "presentation/chat_bloc.h"
#include "presentation/models/chat_view_model.h"
#include "services/push/ostrel_push.h"

#include "data/network/xmpp_service_test_support.h"
#include "run_task.h"
#include "scripted_native_link.h"
#include "services/push/fake_push_channel.h"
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
const QString kPeer = QStringLiteral("bob@example.org");

// A keychain that answers only after a few failures, counting the reads.
class FlakyStore : public InMemorySecureStore {
public:
    // Each call is counted, failed ones included, so a test can tell how often the app asked.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        ++reads;
        // failuresLeft is not counted down; it is how many of the first reads fail. With 2, reads
        // one and two throw and the third answers.
        if (reads <= failuresLeft)
            throw SecureStoreError("keychain locked");
        auto reading = InMemorySecureStore::read(std::move(key));
        co_return co_await std::move(reading);
    }
    // Deleting takes a while, as with a real keychain.
    QCoro::Task<> remove(QString key) override {
        // The entry stays in place for these 50 ms, which gives a test time to send more events
        // while the removal is still under way.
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
        // Never reached, but the co_return makes this function a coroutine. Without it the
        // exception would leave the call itself instead of arriving where the task is awaited.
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

// Holds everything the app is given from outside and records what it reports back. A test sets up
// the keychain, retryWait and peer first, then calls makeApp() and start(), because makeApp()
// reads those members once.
class OstrelAppTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The app is shut down while the fixture's members are still alive. Tests that have already
    // shut down and reset their app leave a null pointer here and skip this.
    void TearDown() override {
        if (app)
            runTask(app->shutdown(), 10s);
    }

    // Builds the app but does not start it. An empty instance is the default one, and without a
    // store of its own the app gets the shared flaky keychain.
    std::unique_ptr<OstrelApp> makeApp(QString instance = {}, std::shared_ptr<SecureStore> store = {}) {
        OstrelAppSetup setup;
        setup.dataDir = folder.path();
        setup.instance = std::move(instance);
        setup.serviceDomain = QStringLiteral("example.org");
        setup.secureStore = store ? store : keychain;
        // Supplies a memory store for runs without a keychain, where the account lasts no longer
        // than the process.
        setup.makeVolatileStore = [] { return std::make_shared<InMemorySecureStore>(); };
        setup.showUnreadCount = [this](qint64 count) { badges.push_back(count); };
        setup.showUnreadConversations = [this](const UnreadConversations &shown) { conversations.push_back(shown); };
        setup.showWindow = [this] { ++windowShown; };
        setup.notifier = &push;
        // The factory is taken from the current peer, so assigning another peer after this call
        // does not affect an app that already exists.
        setup.serviceOptions.linkFactory = peer->factory();
        // A list of three waits makes three reads in all when the keychain keeps failing.
        setup.credentialRetryWaits = {retryWait, retryWait, retryWait};
        return std::make_unique<OstrelApp>(std::move(setup));
    }

    // Writes into the map directly, so it adds nothing to the read count. It has to run before
    // start() for the app to find the account.
    void storeCredentials() { keychain->entries.insert(CredentialStore::storageKey, CredentialStore::encode(kStored)); }

    // Returns as soon as the shell is shown, which happens before any connection is up. Tests then
    // play the connection's part with emitState().
    void signIn() {
        app->login(kStored.jid, kStored.password, kStored.host, QString());
        waitUntil([&] { return app->screen() == u"shell"; });
    }

    // Puts an event into the service's state stream as if the connection had reported it. A
    // session must exist, and many tests check the result on the very next line without waiting.
    void emitState(XmppEventType type, std::optional<QString> body = std::nullopt) {
        app->session()->service().state().add(XmppEvent{.type = type, .body = std::move(body)});
    }

    // Reads past the store's own methods, so looking does not change the read count. A missing
    // entry decodes to nothing.
    std::optional<StoredCredentials> storedCredentials() {
        return CredentialStore::decode(keychain->entries.value(CredentialStore::storageKey));
    }

    // Signs in to the scripted server (peer = server->peer) and waits until
    // the session is up.
    void signInToServer() {
        // Needs peer set to server->peer before makeApp(), or the sign-in goes to a peer with no
        // scripted server behind it.
        app->login(QStringLiteral("me@example.org"), server->password, QStringLiteral("example.org"), QString());
        waitUntil([&] { return app->session() && app->session()->service().isSessionReady(); });
    }

    // The arguments of the calls to `method` the native side got.
    QVariantList sent(const QString &method) const {
        QVariantList arguments;
        for (const auto &call : channel.calls)
            if (call.method == method)
                arguments.append(call.argument);
        return arguments;
    }

    QTemporaryDir folder;
    std::shared_ptr<FlakyStore> keychain = std::make_shared<FlakyStore>();
    std::unique_ptr<testing::ScriptedXmppServer> server = std::make_unique<testing::ScriptedXmppServer>();
    std::shared_ptr<testing::ScriptedPeer> peer = std::make_shared<testing::ScriptedPeer>();
    testing::FakePushChannel channel;
    // Refers to channel and is therefore declared after it, so that it is destroyed first.
    OstrelPush push{channel};
    std::chrono::milliseconds retryWait = 400ms;
    std::vector<qint64> badges;
    std::vector<UnreadConversations> conversations;
    int windowShown = 0;
    // Declared last so that it is destroyed first, while the channel, the peer and the folder it
    // was set up with still exist.
    std::unique_ptr<OstrelApp> app;
};

TEST_F(OstrelAppTest, NothingStoredShowsTheLoginScreenAtOnce) {
    // With a two second wait, even one retry would break the one second limit below.
    retryWait = 2s;
    app = makeApp();
    EXPECT_EQ(app->screen(), "booting");
    QElapsedTimer clock;
    clock.start();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_LT(clock.elapsed(), 1000);
    // An empty keychain is an answer and not a failure, so it is not asked again.
    EXPECT_EQ(keychain->reads, 1);
    EXPECT_EQ(badges, std::vector<qint64>{0});
}

// Two failures and one answer make three reads. The shell appears with the stored account while
// the connection is still being made.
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

// The stored account is never reached, and the login screen opens without an error text: a locked
// keychain is treated differently from a missing one.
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

    // Connecting would normally save the account and signing out would clear it, so an access
    // count that stays at 1 covers both steps.
    signIn();
    EXPECT_EQ(app->loginError(), "");
    emitState(XmppEventType::connected);
    app->signOut();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(missing->accesses, 1) << "nothing is saved or cleared in a keychain that is not there";
}

// Covers the three moments at which the default instance touches the keychain: start, first
// connection and sign-out.
TEST_F(OstrelAppTest, AProfileNeverReadsNorWritesTheStoredCredentials) {
    storeCredentials();
    app = makeApp(QStringLiteral("work"));
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(keychain->reads, 0);

    // The entry is taken out so that a save by the profile would show up as a new one.
    keychain->entries.remove(CredentialStore::storageKey);
    signIn();
    emitState(XmppEventType::connected);
    // Nothing is expected to happen here, so there is no condition to wait for; the pause gives a
    // save time to appear.
    runFor(50ms);
    EXPECT_EQ(storedCredentials(), std::nullopt);

    // Put back so that a removal at sign-out could be seen.
    storeCredentials();
    app->signOut();
    waitUntil([&] { return app->screen() == u"login"; });
    EXPECT_EQ(storedCredentials(), kStored) << "a profile's sign-out leaves the default instance's account alone";
}

// Signing in and being accepted are separate steps: login() shows the shell, and the connected
// event is what saves the account and ends the busy state.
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

// A port goes to the connection and is kept with the account; the JID stays as typed.
TEST_F(OstrelAppTest, AServerAddressWithAPortIsConnectedToAndKept) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    app->login(kStored.jid, kStored.password, QStringLiteral("example.org:5443"), QString());
    // The port arrives with the settings of the connection attempt, so this also waits until the
    // attempt is made.
    waitUntil([&] { return peer->settings.port == 5443; });
    EXPECT_EQ(peer->settings.host, u"example.org");
    emitState(XmppEventType::connected);
    waitUntil([&] { return storedCredentials().has_value(); });
    // The address is split for the connection but stored whole, so the next start can read the
    // port again.
    EXPECT_EQ(storedCredentials(), (StoredCredentials{kStored.jid, kStored.password, QStringLiteral("example.org:5443")}));
}

// 99999 is above the highest port, 65535, so the address is refused before any session is made.
TEST_F(OstrelAppTest, AnUnreadableServerAddressIsRefusedOnTheLoginScreen) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    app->login(kStored.jid, kStored.password, QStringLiteral("example.org:99999"), QString());
    // Leaves time for a connection attempt, so the empty host below means that none was made.
    runFor(100ms);
    EXPECT_EQ(app->screen(), "login");
    EXPECT_EQ(app->loginError(),
              QStringLiteral("The port in the server address \"example.org:99999\" must be a number from 1 to 65535."));
    EXPECT_FALSE(app->connecting());
    EXPECT_EQ(app->session(), nullptr);
    EXPECT_TRUE(peer->settings.host.isEmpty()) << "nothing was connected to";
}

// Square brackets are for IPv6 addresses, so a name inside them is refused. A stored address goes
// through the same check as a typed one.
TEST_F(OstrelAppTest, AStoredUnreadableServerAddressEndsOnTheLoginScreen) {
    keychain->entries.insert(CredentialStore::storageKey,
                             CredentialStore::encode({kStored.jid, kStored.password, QStringLiteral("[example.org]")}));
    app = makeApp();
    app->start();
    waitUntil([&] { return !app->loginError().isEmpty(); });
    EXPECT_TRUE(app->loginError().contains(u"is not written as [IPv6 address]")) << app->loginError().toStdString();
    EXPECT_EQ(app->screen(), "login");
    EXPECT_TRUE(peer->settings.host.isEmpty());
}

// The same disconnected event has two outcomes: before the first connected event it sets the
// error, afterwards it does not. A reconnect attempt clears the error and sets the busy flag
// again.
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
    // Slows the removal so that the next event lands while the account is still being forgotten.
    keychain->slowRemoves = true;
    emitState(XmppEventType::authFailed);
    // The service reports the hang-up while the stored account is forgotten.
    ASSERT_NE(app->session(), nullptr);
    // This sign-in never connected, so a hang-up would normally report the server unreachable. The
    // rejection has to win, which is why connectionError() is checked to be empty.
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
    // An event with an empty code offers nothing and does not use up the one offer; the second
    // event makes the offer and the third repeats it without effect.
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
    // Drops the counts from start-up and sign-in, so the wait below can end only on one reported
    // after this point.
    badges.clear();
    app->signOut();
    // The screen changes inside signOut(), while the session is taken down afterwards. That is why
    // the session is checked only after the wait for the badge.
    EXPECT_EQ(app->screen(), "login") << "the shell goes at once";
    EXPECT_EQ(app->chat(), nullptr);
    waitUntil([&] { return !badges.empty(); });
    EXPECT_EQ(app->session(), nullptr);
    EXPECT_EQ(storedCredentials(), std::nullopt);
    ASSERT_FALSE(badges.empty());
    EXPECT_EQ(badges.back(), 0);
    EXPECT_FALSE(app->connecting());
}

// No sign-out comes between the two logins. chat() is tested for null in the wait because the
// first account's model may be gone before the second one's exists.
TEST_F(OstrelAppTest, ANewLoginReplacesTheSignedInAccount) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    signIn();
    app->login(QStringLiteral("bob@example.org"), QStringLiteral("pw2"), kStored.host, QString());
    waitUntil([&] { return app->chat() && app->chat()->ownJid() == u"bob@example.org"; });
    EXPECT_EQ(app->session()->service().ownBareJid(), "bob@example.org");
}

TEST_F(OstrelAppTest, TheNotificationBridgeKnowsWhetherTheAppIsInFront) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    // An ASSERT because the next lines index the first two calls. Later calls, such as the badge,
    // may follow them.
    ASSERT_GE(channel.calls.size(), 2u);
    EXPECT_EQ(channel.calls[0].method, "setAppActive");
    EXPECT_EQ(channel.calls[0].argument, QVariant(true));
    EXPECT_EQ(channel.calls[1].method, "ready") << "taps are taken before anyone signs in";

    channel.calls.clear();
    app->onApplicationStateChanged(Qt::ApplicationInactive);
    app->onApplicationStateChanged(Qt::ApplicationHidden);
    app->onApplicationStateChanged(Qt::ApplicationActive);
    // Inactive and hidden both count as not in front. Becoming active also sends the badge again,
    // hence the single setBadge at the end.
    EXPECT_EQ(channel.methods(), (QStringList{"setAppActive", "setAppActive", "setAppActive", "setBadge"}));
    EXPECT_EQ(sent(QStringLiteral("setAppActive")), (QVariantList{false, false, true}));

    channel.calls.clear();
    // Shutdown and destruction together report the app as inactive once, not once each.
    runTask(app->shutdown(), 10s);
    app.reset();
    EXPECT_EQ(channel.methods(), QStringList{"setAppActive"});
    EXPECT_EQ(sent(QStringLiteral("setAppActive")), QVariantList{false});
}

TEST_F(OstrelAppTest, TheBadgeAndTheUnreadConversationsFollowTheConversations) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    // Start-up publishes an empty state even with nobody signed in, which clears a count left over
    // from before.
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations.front(), UnreadConversations{});
    EXPECT_EQ(sent(QStringLiteral("setBadge")), QVariantList{0});

    signIn();
    ChatSession unread;
    unread.remoteJid = kPeer;
    unread.lastActivityAt = 1000;
    unread.unreadCount = 3;
    // Writes the conversation straight into the database, without a message arriving, to show that
    // the badge follows the stored rows.
    runTask(app->session()->database().upsertSession(unread));
    waitUntil([&] { return app->unreadTotal() == 3; });
    EXPECT_EQ(sent(QStringLiteral("setBadge")).back(), 3);
    EXPECT_EQ(badges.back(), 3);
    EXPECT_EQ(conversations.back(), (UnreadConversations{.unreadByJid = {{kPeer, 3}}, .openChat = std::nullopt}));

    // Coming to the front syncs again; the desktop hears only of changes.
    const std::size_t shown = conversations.size();
    channel.calls.clear();
    app->onApplicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(sent(QStringLiteral("setBadge")), QVariantList{3});
    // The native badge was sent again with 3, but the unread conversations had not changed, so
    // their callback stays silent.
    EXPECT_EQ(conversations.size(), shown);

    // Opening the conversation reads it: its notifications can go.
    app->chat()->selectChat(kPeer);
    // The conversation that was read stays in the map with a count of 0, and openChat names it.
    waitUntil([&] { return conversations.back() == UnreadConversations{.unreadByJid = {{kPeer, 0}}, .openChat = kPeer}; });
    EXPECT_EQ(sent(QStringLiteral("setBadge")).back(), 0);
}

TEST_F(OstrelAppTest, ATapWhileSignedOutOpensItsConversationAtTheNextSignIn) {
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    // No account can open the conversation yet, so the tap is held and the window stays as it is
    // until the sign-in below.
    channel.fromNative(QStringLiteral("tapped"), kPeer);
    EXPECT_EQ(windowShown, 0);

    signIn();
    EXPECT_EQ(windowShown, 1);
    waitUntil([&] { return app->session()->controller().state().activeChatJid == kPeer; });

    app->signOut();
    waitUntil([&] { return app->session() == nullptr; });
    const QString other = QStringLiteral("carol@example.org");
    // The same must hold after a sign-out: the tap waits for the next account instead of going to
    // the one that just left.
    channel.fromNative(QStringLiteral("tapped"), other);
    EXPECT_EQ(windowShown, 1) << "no signed-out account takes the tap";
    signIn();
    EXPECT_EQ(windowShown, 2);
    waitUntil([&] { return app->session()->controller().state().activeChatJid == other; });
}

// Runs a whole sign-in for each case, since registration follows from a session that is ready.
// With permission granted one registration stanza goes out, without it none.
TEST_F(OstrelAppTest, AConnectedAccountRegistersThePushTokenThePlatformGives) {
    struct Case {
        const char *name;
        bool permission;
        std::optional<QString> registered; // the stanza's children, when one is sent
    };
    const Case cases[]{
        {"granted", true, QStringLiteral("<token>tok-9</token><platform>macos</platform><sandbox>false</sandbox>")},
        {"not granted (the Linux desktop)", false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keychain->entries.remove(CredentialStore::storageKey); // each run signs in by hand
        // A fresh server keeps the stanzas of the previous case out of the count, and its peer
        // must be in place before makeApp().
        server = std::make_unique<testing::ScriptedXmppServer>();
        peer = server->peer;
        channel.answers = {{QStringLiteral("requestPermission"), c.permission},
                           {QStringLiteral("getToken"), QStringLiteral("tok-9")},
                           {QStringLiteral("apnsUsesSandbox"), false}};
        app = makeApp();
        app->start();
        waitUntil([&] { return app->screen() == u"login"; });
        signInToServer();
        // Gives the registration time to be sent. The case without permission needs it too, or its
        // empty list would prove nothing.
        runFor(50ms);
        const auto registrations = server->sentContaining(QStringLiteral("urn:ostrel:push:0"));
        if (c.registered) {
            ASSERT_EQ(registrations.size(), 1u);
            EXPECT_TRUE(registrations.front().contains(*c.registered)) << registrations.front().toStdString();
        } else {
            EXPECT_TRUE(registrations.empty());
        }
        // Ends the app before the next round replaces the server and peer it is using.
        runTask(app->shutdown(), 10s);
        app.reset();
    }
}

TEST_F(OstrelAppTest, AWakeFromSleepReconnectsTheAccountAtOnce) {
    peer = server->peer;
    app = makeApp();
    app->start();
    waitUntil([&] { return app->screen() == u"login"; });
    signInToServer();
    ASSERT_EQ(server->peer->connections, 1);

    channel.fromNative(QStringLiteral("systemResume"));
    // The one second limit is part of the check: a reconnect that comes later does not count as
    // immediate.
    waitUntil([&] { return server->peer->connections == 2; }, 1s);
}

TEST_F(OstrelAppTest, TheNetworkComingBackReconnectsAtOnce) {
    // A session that is up may hang on a link that died unnoticed; one that
    // is down stops waiting for its reconnect delay.
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "up" : "down");
        keychain->entries.remove(CredentialStore::storageKey); // each run signs in by hand
        server = std::make_unique<testing::ScriptedXmppServer>();
        // The down case uses a bare peer with no scripted server, so its session never becomes
        // ready.
        peer = up ? server->peer : std::make_shared<testing::ScriptedPeer>();
        app = makeApp();
        app->start();
        waitUntil([&] { return app->screen() == u"login"; });
        if (up) {
            signInToServer();
        } else {
            signIn();
            // The link drops before the session was ever up.
            peer->pushState(0);
            waitUntil([&] { return !app->connecting(); });
        }
        // After the drop in the down case the count is still 1, so the app is waiting to try again
        // and the second connection below comes from the network's return.
        ASSERT_EQ(peer->connections, 1);

        app->onNetworkReturned();
        if (!up) {
            // Checked without waiting: the busy flag and the cleared error are set inside
            // onNetworkReturned().
            EXPECT_TRUE(app->connecting());
            EXPECT_EQ(app->connectionError(), "");
        }
        waitUntil([&] { return peer->connections == 2; }, 1s);
        if (up) // the old link is ended and the session comes up on the new one
            waitUntil([&] { return app->session()->service().isSessionReady() && !app->connecting(); }, 5s);
        runTask(app->shutdown(), 10s);
        app.reset();
    }
}

// start() is not called, so there is no session to reconnect. The error is set by hand, and
// retrying must remove it without showing a busy state that nothing would end.
TEST_F(OstrelAppTest, RetryWithoutAnAccountOnlyClearsTheError) {
    app = makeApp();
    app->setSampleConnectionError(OstrelApp::kUnreachable);
    app->retryConnect();
    EXPECT_EQ(app->connectionError(), "");
    EXPECT_FALSE(app->connecting());
}

} // namespace
} // namespace ostrel
