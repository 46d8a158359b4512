// One account's objects, wired together; nothing here touches the network.
#include "account_session.h"

#include "data/local/chat_address.h"
#include "data/local/chat_database.h"
#include "data/local/in_memory_secure_store.h"
#include "data/network/notifier.h"
#include "domain/chat_state.h"
#include "presentation/chat_bloc.h"

#include "run_task.h"
#include "wait_until.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::runTask;
using testing::waitUntil;

// The native side of notifications as a test sees it: keeps the listeners,
// so the test can play a tap or an inline reply.
class ScriptedNotifier : public Notifier {
public:
    // The sending half does nothing: each coroutine finishes at once, and `ensureToken` answers
    // that there is no push token, so these tests depend on the listeners alone.
    QCoro::Task<> setBadge(qint64) override { co_return; }
    QCoro::Task<> setAppActive(bool) override { co_return; }
    QCoro::Task<> showLocal(QString, QString, QString, QString) override { co_return; }
    QCoro::Task<> storeNseKeys(QString, QString) override { co_return; }
    QCoro::Task<std::optional<QString>> ensureToken() override { co_return std::nullopt; }
    QCoro::Task<bool> apnsUsesSandbox() override { co_return false; }
    // Assignment replaces the earlier listener, and an empty one clears it. The sign-out test
    // relies on this to see that the session stopped listening.
    void listenTaps(TapListener listener) override { tap = std::move(listener); }
    void listenReplies(ReplyListener listener) override { reply = std::move(listener); }
    void listenSystemResume(ResumeListener listener) override { resume = std::move(listener); }

    TapListener tap;
    ReplyListener reply;
    ResumeListener resume;
};

// Opens a real session on a temporary folder before a test and closes it afterwards. The folder,
// the secrets and the notifier belong to the fixture, so a test can end one session and open the
// next on the same data.
class AccountSessionTest : public ::testing::Test {
protected:
    static inline const QString kOwnJid = QStringLiteral("me@example.org");
    static inline const QString kPeer = QStringLiteral("bob@example.org");

    void SetUp() override {
        // A fatal failure here skips the test body but still runs `TearDown`, which then finds no
        // session.
        ASSERT_TRUE(folder.isValid());
        session = openSession();
    }

    // May be called again once the earlier session has ended: the same folder and the same
    // `secrets` let the new session open the store that the old one left.
    std::unique_ptr<AccountSession> openSession() {
        // The session gets a bare pointer to the notifier and a callback that captures the
        // fixture, so both must outlive it.
        AccountPlatform platform{.secureStore = secrets, .notifier = &notifier, .windowFocus = nullptr,
                                 .showWindow = [this] { ++windowShown; }};
        return runTask(AccountSession::open(folder.path(),
                                            AccountCredentials{.jid = kOwnJid, .password = QStringLiteral("pw"),
                                                               .host = QStringLiteral("example.org"),
                                                               .recoveryCode = QStringLiteral("  ")},
                                            platform),
                       10s);
    }

    void TearDown() override {
        // The pointer is null when `SetUp` failed or the test has already reset its session.
        if (session)
            runTask(session->close(), 10s);
    }

    // Opens the store a second time from the folder, so the answer comes from what was written
    // there and not from a live session. Call it after the session has ended.
    QList<ChatMessage> storedMessagesOf(const QString &jid) {
        auto reopened = runTask(ChatDatabase::open(folder.path(), dbNameForJid(kOwnJid), secrets), 10s);
        return runTask(reopened->getMessages(jid), 10s);
    }

    // Members are destroyed in reverse order, so `session` stays last: it goes before the counter,
    // the notifier and the folder that it uses.
    QTemporaryDir folder;
    std::shared_ptr<InMemorySecureStore> secrets = std::make_shared<InMemorySecureStore>();
    ScriptedNotifier notifier;
    int windowShown = 0;
    std::unique_ptr<AccountSession> session;
};

TEST_F(AccountSessionTest, AnInlineReplyIsSentToTheNotifiedConversation) {
    // Stops the test when no listener was registered, before the next line calls it.
    ASSERT_TRUE(notifier.reply);
    notifier.reply(kPeer, QStringLiteral(" on my way "));

    // The listener gives back nothing to wait for, so the test polls the store until the message
    // appears.
    waitUntil([&] { return !runTask(session->database().getMessages(kPeer)).isEmpty(); }, 10s);
    const auto messages = runTask(session->database().getMessages(kPeer));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().isOutgoing);
    // The spaces around the text are kept: the reply is stored exactly as typed.
    EXPECT_EQ(messages.front().body, QStringLiteral(" on my way "));
    // Without a connection the message stays pending.
    EXPECT_EQ(messages.front().deliveryStatus, ChatMessage::kPending);
    // A reply from a notification leaves the open conversation alone.
    EXPECT_FALSE(session->controller().state().activeChatJid.has_value());
}

TEST_F(AccountSessionTest, ATapOpensTheConversationAndBringsTheWindowForward) {
    ASSERT_TRUE(notifier.tap);
    notifier.tap(kPeer);

    // Checked without waiting, so the window has to come forward inside the tap call itself.
    // Opening the conversation may take longer and is polled for.
    EXPECT_EQ(windowShown, 1);
    waitUntil([&] { return session->controller().state().activeChatJid == kPeer; }, 10s);
}

// Quitting and signing out tear down alike; what differs is what the service
// tells the server (see the service's sign-out tests).
TEST_F(AccountSessionTest, CloseAndSignOutStopTheControllerAndReleaseTheStore) {
    using Ending = std::function<QCoro::Task<>(AccountSession &)>;
    const std::pair<const char *, Ending> endings[]{
        {"close", [](AccountSession &account) { return account.close(); }},
        {"sign-out", [](AccountSession &account) { return account.signOut(); }},
    };
    for (const auto &[name, end] : endings) {
        SCOPED_TRACE(name);
        // The first pass uses the session from `SetUp`; the second finds null after the reset
        // below and opens a new one on the same folder.
        if (!session)
            session = openSession();
        bool controllerClosed = false;
        // The second callback runs when the state stream ends, which is how the test notices that
        // the controller was closed.
        auto subscription = session->controller().stream().listen([](const ChatState &) {},
                                                                     [&] { controllerClosed = true; });
        // Copies taken while the session is open stand for callbacks the platform already holds.
        // They have to be taken now, because the notifier's own are expected to be empty after the
        // end.
        const auto tap = notifier.tap;
        const auto reply = notifier.reply;
        const auto resume = notifier.resume;

        runTask(end(*session), 15s);
        EXPECT_TRUE(controllerClosed);
        EXPECT_TRUE(session->isClosed());
        // Either ending again is harmless.
        runTask(session->close(), 5s);
        runTask(session->signOut(), 5s);

        // The session stops listening: what the notifier gets from now on
        // waits for the next account.
        EXPECT_FALSE(notifier.tap);
        EXPECT_FALSE(notifier.reply);
        EXPECT_FALSE(notifier.resume);
        // Callbacks handed out before the end reach nothing.
        reply(kPeer, QStringLiteral("too late"));
        // With the session still open this would raise the window, as the tap test shows.
        tap(kPeer);
        resume();
        // The counter is shared by both passes and stays 0, since no pass plays a tap before the
        // end.
        EXPECT_EQ(windowShown, 0);
        EXPECT_TRUE(storedMessagesOf(kPeer).isEmpty());
        // Makes the next pass open a new session and leaves `TearDown` nothing to close.
        session.reset();
    }
}

} // namespace
} // namespace ostrel
