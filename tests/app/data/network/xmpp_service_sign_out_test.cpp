// Signing out ends the stream for good; hanging up (quitting) leaves it resumable.
#include "xmpp_service_test_support.h"
#include "wait_until.h"

#include "vexal/client/vexal.h"
#include "vexal/database/database_controller.h"
#include "vexal/transport/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeMessageCrypto;
using testing::ManualTimers;
using testing::runFor;
using testing::runTask;
using testing::ScriptedXmppServer;
using testing::waitUntil;

const QString kOwnJid = QStringLiteral("me@example.org");
const QString kFramingClose = QStringLiteral("<close xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>");

// One account's data folder, signed in one run after another against
// scripted servers that offer stream management.
class XmppServiceSignOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = runTask(ChatDatabase::open(directory.path(), QStringLiteral("store"), std::make_shared<InMemorySecureStore>()));
    }

    // A service of a fresh run, signed in; its stream-management state is stored.
    std::unique_ptr<XmppService> signIn(ScriptedXmppServer &server) {
        server.streamManagement = true;
        XmppServiceOptions options;
        options.linkFactory = server.peer->factory();
        options.timerFactory = timers.factory();
        auto service = std::make_unique<XmppService>(*db, QStringLiteral("example.org"), directory.path(), kOwnJid,
                                                     std::nullopt, crypto, server.password, std::move(options));
        service->connect();
        waitUntil([&] { return service->isSessionReady(); });
        waitUntil([&] { return storedStreamId() == server.streamId; });
        return service;
    }

    // What the next start would try to resume, read from the file as a new run reads it.
    std::optional<QString> storedStreamId() {
        vexal::DatabaseController store(directory.path());
        runTask(store.initialize());
        const auto state = runTask(store.getSMStateFromLocal(kOwnJid));
        return state ? std::optional<QString>(state->id) : std::nullopt;
    }

    std::size_t storedUnacknowledged() {
        vexal::DatabaseController store(directory.path());
        runTask(store.initialize());
        runTask(store.refreshUnackedsCache());
        return store.unackedCount();
    }

    static qsizetype indexOf(const std::vector<QString> &texts, const std::function<bool(const QString &)> &match) {
        const auto found = std::find_if(texts.begin(), texts.end(), match);
        return found == texts.end() ? -1 : found - texts.begin();
    }

    QTemporaryDir directory;
    ManualTimers timers;
    FakeMessageCrypto crypto;
    std::unique_ptr<ChatDatabase> db;
};

bool isUnavailablePresence(const QString &text) {
    return text.startsWith(u"<presence") && text.contains(u"type=\"unavailable\"");
}

TEST_F(XmppServiceSignOutTest, SaysGoodbyeClosesTheStreamAndTheNextStartBeginsAfresh) {
    struct Case {
        const char *name;
        bool serverAnswersClose;
        std::chrono::milliseconds longest;
    };
    // A silent server holds the sign-out up only for the close limit.
    const Case cases[]{
        {"server answers the close", true, 1500ms},
        {"server stays silent", false, XmppService::signOutCloseLimit + 1500ms},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedXmppServer server;
        server.answersClose = c.serverAnswersClose;
        auto service = signIn(server);
        // Something still unacknowledged: a stanza kept for resending.
        runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("hi")));
        waitUntil([&] { return !server.sentContaining(QStringLiteral("<message")).empty(); });
        waitUntil([&] { return storedUnacknowledged() > 0; });

        const auto started = std::chrono::steady_clock::now();
        runTask(service->signOut(), 15s);
        EXPECT_LT(std::chrono::steady_clock::now() - started, c.longest);

        // Unavailable presence, then the framing close as the last word, then the hang-up.
        const auto &written = server.peer->received;
        const qsizetype goodbye = indexOf(written, isUnavailablePresence);
        ASSERT_GE(goodbye, 0);
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written.back(), kFramingClose);
        EXPECT_LT(goodbye, static_cast<qsizetype>(written.size()) - 1);
        EXPECT_FALSE(server.peer->connected);

        // Nothing left to resume, nothing reconnects.
        EXPECT_EQ(storedStreamId(), std::nullopt);
        EXPECT_EQ(storedUnacknowledged(), 0u);
        runFor(50ms);
        EXPECT_TRUE(timers.delays.empty());
        EXPECT_FALSE(service->isSessionReady());

        ScriptedXmppServer next;
        auto nextRun = signIn(next);
        EXPECT_EQ(next.resumeRequests, 0);
        runTask(nextRun->signOut(), 15s);
    }
}

TEST_F(XmppServiceSignOutTest, AStreamTheServerEndsIsLostAndReconnected) {
    ScriptedXmppServer server;
    auto service = signIn(server);
    // A server shutting down: a stream error, then the framing close.
    server.peer->push(QStringLiteral("<stream:error xmlns:stream='http://etherx.jabber.org/streams'>"
                                     "<system-shutdown xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>")
                      + kFramingClose);
    waitUntil([&] { return !service->isSessionReady(); });
    waitUntil([&] { return !timers.delays.empty(); });
    runTask(service->disconnect(), 15s);
}

TEST_F(XmppServiceSignOutTest, HangingUpLeavesTheStreamResumable) {
    ScriptedXmppServer server;
    auto service = signIn(server);
    runTask(service->disconnect(), 15s);

    EXPECT_EQ(indexOf(server.peer->received, isUnavailablePresence), -1);
    EXPECT_EQ(indexOf(server.peer->received, [](const QString &text) { return text.startsWith(u"<close"); }), -1);
    EXPECT_FALSE(server.peer->connected);
    EXPECT_EQ(storedStreamId(), server.streamId);

    // The next start tries to resume it (this server refuses, and a new stream follows).
    ScriptedXmppServer next;
    next.streamId = QStringLiteral("sm-stream-2");
    auto nextRun = signIn(next);
    EXPECT_EQ(next.resumeRequests, 1);
    EXPECT_FALSE(next.sentContaining(QStringLiteral("<presence")).empty());
}

TEST_F(XmppServiceSignOutTest, WithoutASessionNothingIsSentAndTheStoredStateIsStillForgotten) {
    ScriptedXmppServer server;
    auto service = signIn(server);
    runTask(service->disconnect(), 15s);
    ASSERT_EQ(storedStreamId(), server.streamId);
    const std::size_t written = server.peer->received.size();

    runTask(service->signOut(), 15s);
    EXPECT_EQ(server.peer->received.size(), written);
    EXPECT_EQ(storedStreamId(), std::nullopt);
}

} // namespace
} // namespace ostrel
