/*
 * Drives a complete Vexal client against FakeXmppServer and checks login, stream management and
 * event delivery. Each test creates the server, then the client, then an EventLog, and connects
 * last so that no event is missed; most then wait for streamNegotiated. Client state lives in a
 * database in the fixture's temporary folder, so a second client over that folder can pick up
 * where the first stopped. Short runFor calls give late writes, or events that must not come, time
 * to show up.
 */
#include "vexal/client/vexal.h"

#include "fake_xmpp_server.h"
#include "wait_until.h"

#include "vexal/client/session.h"
#include "vexal/database/database_controller.h"
#include "vexal/database/sqlite_connection.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/transport/transport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexal {
namespace {

using ostrel::testing::runFor;
using ostrel::testing::runTask;
using ostrel::testing::waitUntil;
using testing::FakeXmppServer;

// Must match the address the fake returns on binding, me@<domain>/desk, because tests compare the
// two.
const QString kAccount = QStringLiteral("me@example.org/desk");

// Records the names of the client's events in order.
struct EventLog {
    // Subscribes to the given names alone, so positions in the lists count just those events. The
    // handlers keep this: the log must stay in place while the client can raise events.
    explicit EventLog(VexalBase &client, const QStringList &names) {
        for (const auto &name : names)
            client.addEventHandler(name, [this, name](const std::any &data) {
                events.append(name);
                values.push_back(data);
            });
    }
    bool contains(const QString &name) const { return events.contains(name); }
    // Both lists grow together: values[i] is the data of events[i].
    QStringList events;
    std::vector<std::any> values;
};

// Looks through everything written since the server was created. The fragment must match the
// client's own serialisation, including its double quotes.
bool sentContaining(const FakeXmppServer &server, const QString &fragment) {
    return std::any_of(server.peer->received.begin(), server.peer->received.end(),
                       [&](const QString &text) { return text.contains(fragment); });
}

// The tests use the body as a marker to find the message again among the received texts.
std::shared_ptr<Message> chat(const QString &body) {
    auto message = std::make_shared<Message>(body);
    message->to = JabberID(QStringLiteral("peer@example.org"));
    message->type = QStringLiteral("chat");
    return message;
}

class VexalNegotiationTest : public ::testing::Test {
protected:
    // All clients of one test share the folder and the account, which is what makes resuming
    // possible. The default password equals the fake's; passing another one makes the login fail.
    // The factory holds the peer weakly, so the server must still exist when the client connects.
    std::unique_ptr<Vexal> makeClient(FakeXmppServer &server, const QString &password = QStringLiteral("secret")) {
        return std::make_unique<Vexal>(QStringLiteral("example.org"), directory.path(), kAccount, nullptr, password,
                                       server.peer->factory());
    }

    // Each test gets its own fixture and thus an empty folder, removed after the clients in the
    // test body are gone.
    QTemporaryDir directory;
};

TEST_F(VexalNegotiationTest, SignsInBindsEnablesStreamManagementAndStoresItsState) {
    FakeXmppServer server;
    auto client = makeClient(server);
    EventLog log(*client, {QStringLiteral("startSession"), QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });

    EXPECT_EQ(log.events, (QStringList{QStringLiteral("startSession"), QStringLiteral("streamNegotiated")}));
    // One open before the login and one after it, when the fake offers binding.
    EXPECT_EQ(server.opens, 2);
    EXPECT_EQ(server.binds, 1);
    EXPECT_TRUE(sentContaining(server, QStringLiteral("<enable xmlns=\"urn:xmpp:sm:3\" resume=\"true\"/>")));
    EXPECT_TRUE(server.peer->received.front().startsWith(
        u"<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' to='example.org' version='1.0' xml:lang='en'/>"));
    ASSERT_TRUE(client->session()->boundJid());
    EXPECT_EQ(client->session()->boundJid()->full(), kAccount);
    EXPECT_TRUE(client->transport().sessionStarted());

    // A state written shortly after the event still counts, as the store is read after another 50
    // ms of event loop.
    runFor(std::chrono::milliseconds(50));
    const auto stored = runTask(client->transport().database().getSMStateFromLocal(QStringLiteral("me@example.org")));
    ASSERT_TRUE(stored);
    // The id is the fake's default; the zeros hold because no stanza has been counted in either
    // direction yet.
    EXPECT_EQ(*stored, (SMState{QStringLiteral("stream-1"), 0, 0, 0}));
}

TEST_F(VexalNegotiationTest, ANewClientOverTheSameFolderResumesWithoutBinding) {
    {
        // The inner scope destroys the first client and server, leaving the folder as the link
        // between the two sessions.
        FakeXmppServer first;
        auto client = makeClient(first);
        EventLog log(*client, {QStringLiteral("streamNegotiated")});
        client->connect();
        waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
        // Two stanzas from the peer are counted as handled.
        first.peer->push(QStringLiteral("<message from='peer@example.org/x' type='chat'><body>1</body></message>"
                                        "<message from='peer@example.org/x' type='chat'><body>2</body></message>"));
        // Gives the client time to count both messages and store the result before it is
        // destroyed.
        runFor(std::chrono::milliseconds(100));
    }
    FakeXmppServer second;
    auto client = makeClient(second);
    EventLog log(*client, {QStringLiteral("startSession"), QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    // The 2 stands for the two messages above, and the id is the one the first server gave out.
    // Together they show that the stored state was read, not made anew.
    EXPECT_TRUE(second.lastResume.contains(u"h=\"2\""));
    EXPECT_TRUE(second.lastResume.contains(u"previd=\"stream-1\""));
    // Resuming replaces binding, yet the session must still count as started.
    EXPECT_EQ(second.binds, 0);
    EXPECT_TRUE(client->transport().sessionStarted());
}

TEST_F(VexalNegotiationTest, ARefusedResumeFallsBackToBindingAndEnabling) {
    {
        FakeXmppServer first;
        auto client = makeClient(first);
        EventLog log(*client, {QStringLiteral("streamNegotiated")});
        client->connect();
        waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
        runFor(std::chrono::milliseconds(50));
    }
    FakeXmppServer second;
    // The second server answers <resume> with <failed>. Its different stream id lets the last
    // check tell a newly stored state from the old "stream-1".
    second.acceptResume = false;
    second.streamId = QStringLiteral("stream-2");
    auto client = makeClient(second);
    EventLog log(*client, {QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    EXPECT_EQ(second.binds, 1);
    runFor(std::chrono::milliseconds(50));
    // The refused state must have been replaced, or the following start would ask for "stream-1"
    // again.
    const auto stored = runTask(client->transport().database().getSMStateFromLocal(QStringLiteral("me@example.org")));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, u"stream-2");
}

TEST_F(VexalNegotiationTest, WithoutAStreamIdNothingIsCountedStoredOrResumedLater) {
    {
        FakeXmppServer first;
        // The fake still offers stream management but answers <enable> with <failed>, so the
        // client never gets an id to resume with.
        first.refuseEnable = true;
        auto client = makeClient(first);
        EventLog log(*client, {QStringLiteral("streamNegotiated")});
        client->connect();
        waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
        EXPECT_TRUE(client->transport().sessionStarted());

        client->send(chat(QStringLiteral("uncounted")));
        waitUntil([&] { return sentContaining(first, QStringLiteral("uncounted")); });
        runFor(std::chrono::milliseconds(100));
        // The space after r keeps "<resume" from matching. The 100 ms before this give a stray
        // request time to appear.
        EXPECT_FALSE(sentContaining(first, QStringLiteral("<r ")));
        EXPECT_FALSE(client->session()->state());
        EXPECT_FALSE(runTask(client->transport().database().getSMStateFromLocal(QStringLiteral("me@example.org"))));
    }
    // The next start binds and enables at once instead of resuming an empty id.
    FakeXmppServer second;
    // This server would accept a resume, so an empty lastResume shows that the client did not ask.
    auto client = makeClient(second);
    EventLog log(*client, {QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    EXPECT_TRUE(second.lastResume.isEmpty()) << second.lastResume.toStdString();
    EXPECT_EQ(second.binds, 1);
}

TEST_F(VexalNegotiationTest, CountsOutgoingStanzasAndReleasesThemWhenAcknowledged) {
    FakeXmppServer server;
    auto client = makeClient(server);
    EventLog log(*client, {QStringLiteral("streamNegotiated"), QStringLiteral("ackedStanza")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });

    for (const auto *body : {"one", "two", "three"})
        client->send(chat(QString::fromUtf8(body)));
    // The last message may be seen before its ack request, hence the extra wait before the texts
    // are examined.
    waitUntil([&] { return sentContaining(server, QStringLiteral("three")); });
    runFor(std::chrono::milliseconds(100));
    // Each counted stanza is followed by its own request for an ack.
    QStringList kinds;
    // Reduces the traffic to messages and ack requests in the order written; login and negotiation
    // texts are skipped.
    for (const auto &text : server.peer->received) {
        if (text.startsWith(u"<message"))
            kinds.append(QStringLiteral("message"));
        else if (text.startsWith(u"<r "))
            kinds.append(QStringLiteral("r"));
    }
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("message"), QStringLiteral("r"), QStringLiteral("message"),
                                  QStringLiteral("r"), QStringLiteral("message"), QStringLiteral("r")}));
    EXPECT_EQ(client->session()->state()->sequence, 3u);

    // The fake does not acknowledge by itself, so the test pushes the count. With three sent and
    // h=2, "one" and "two" are released and "three" remains.
    server.peer->push(QStringLiteral("<a xmlns='urn:xmpp:sm:3' h='2'/>"));
    waitUntil([&] { return log.events.count(QStringLiteral("ackedStanza")) == 2; });
    EXPECT_EQ(client->transport().database().unackedCount(), 1u);
    // Index 0 holds streamNegotiated, so index 1 is the first released stanza. The any_cast needs
    // the exact stored type, PacketPtr, and throws on any other.
    const auto acked = std::any_cast<PacketPtr>(log.values[1]);
    EXPECT_EQ(dynamic_cast<const Message &>(*acked).body, u"one");

    // The same h again changes nothing.
    server.peer->push(QStringLiteral("<a xmlns='urn:xmpp:sm:3' h='2'/>"));
    // An absence cannot be waited for: the loop runs for a while and the count must still be 2.
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(log.events.count(QStringLiteral("ackedStanza")), 2);
}

TEST_F(VexalNegotiationTest, StanzasWrittenRawAreCountedSoAnAckReleasesOnlyWhatTheServerHas) {
    FakeXmppServer server;
    auto client = makeClient(server);
    EventLog log(*client, {QStringLiteral("streamNegotiated"), QStringLiteral("ackedStanza")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });

    // The presence takes number 1, the <r> takes none and the message takes number 2. If raw
    // stanzas were not counted, the message would be number 1 and the ack with h=1 would release
    // it although the server does not have it.
    client->transport().sendRaw(QStringLiteral("<presence/>"));
    client->transport().sendRaw(QStringLiteral("<r xmlns='urn:xmpp:sm:3'/>")); // not a stanza
    client->send(chat(QStringLiteral("after the presence")));
    waitUntil([&] { return sentContaining(server, QStringLiteral("after the presence")); });
    runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(client->session()->state()->sequence, 2u);

    // The server has the presence only: the message must stay unacknowledged.
    server.peer->push(QStringLiteral("<a xmlns='urn:xmpp:sm:3' h='1'/>"));
    waitUntil([&] { return log.events.count(QStringLiteral("ackedStanza")) == 1; });
    runFor(std::chrono::milliseconds(50));
    // Checked again after the pause, since waitUntil returns at the first event and a wrong second
    // one could follow.
    EXPECT_EQ(log.events.count(QStringLiteral("ackedStanza")), 1);
    EXPECT_EQ(client->transport().database().unackedCount(), 1u);
    const auto acked = std::any_cast<PacketPtr>(log.values[1]);
    EXPECT_EQ(acked->name(), u"presence");
}

TEST_F(VexalNegotiationTest, AnswersAnAckRequestWithTheHandledCount) {
    FakeXmppServer server;
    auto client = makeClient(server);
    EventLog log(*client, {QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    // Presence and message make 2; the <r> is not a stanza and must not raise the count. All three
    // arrive in one push, so the answer also depends on handling them in order.
    server.peer->push(QStringLiteral("<presence from='peer@example.org/x'/><message from='peer@example.org/x'>"
                                     "<body>hi</body></message><r xmlns='urn:xmpp:sm:3'/>"));
    waitUntil([&] { return sentContaining(server, QStringLiteral("<a xmlns=\"urn:xmpp:sm:3\" h=\"2\"/>")); });
}

// The store must hold every count the server was told: a client killed right
// after an ack would otherwise resume with fewer handled stanzas than the
// server knows of, and the server refuses that resumption.
TEST_F(VexalNegotiationTest, AnAckNamesNoMoreThanTheStoreAlreadyHolds) {
    FakeXmppServer server;
    auto client = makeClient(server);
    EventLog log(*client, {QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    // Journal files such as "x.db-wal" do not match the pattern, so exactly one name is expected.
    const QStringList stores = QDir(directory.path()).entryList({QStringLiteral("*.db")}, QDir::Files);
    ASSERT_EQ(stores.size(), 1);
    // A separate connection sees what has been committed, not what the client merely holds in
    // memory.
    const auto reader = SqliteConnection::open(directory.filePath(stores.front()));

    // What the store holds at the moment each ack leaves the client.
    std::vector<std::pair<qint64, qint64>> ackedAndStored;
    // Runs inside the client's write of the ack, so the store is read before that write returns.
    // Texts other than an ack are ignored.
    const auto answer = [&](const QString &text) {
        static const QRegularExpression ack(QStringLiteral("<a xmlns=\"urn:xmpp:sm:3\" h=\"(\\d+)\"/>"));
        const auto match = ack.match(text);
        if (!match.hasMatch())
            return;
        auto query = reader->prepare("SELECT handled FROM s_m_state_entries");
        // In a lambda a failed ASSERT leaves the lambda alone; the test itself goes on, and the
        // wait below would then time out.
        ASSERT_TRUE(query.step());
        ackedAndStored.emplace_back(match.captured(1).toLongLong(), query.columnInt64(0));
    };
    // Copies the fake's handler before it is replaced, so that the new one can record first and
    // then let the server react as usual.
    const auto serve = server.peer->onReceive;
    server.peer->onReceive = [&](const QString &text) {
        answer(text);
        serve(text);
    };
    // A long burst ending in one ack request gives a store that lags behind the count a chance to
    // be caught.
    constexpr int kBurst = 200;
    QString burst;
    for (int i = 0; i < kBurst; ++i)
        burst += QStringLiteral("<message from='peer@example.org/x' type='chat'><body>%1</body></message>").arg(i);
    server.peer->push(burst + QStringLiteral("<r xmlns='urn:xmpp:sm:3'/>"));
    waitUntil([&] { return !ackedAndStored.empty(); });
    EXPECT_EQ(ackedAndStored.front().first, kBurst);
    // The store may be ahead of the ack but not behind it: 200 acknowledged with 199 stored would
    // fail here.
    EXPECT_GE(ackedAndStored.front().second, ackedAndStored.front().first);
}

TEST_F(VexalNegotiationTest, ResendsWhatAResumedStreamDidNotReceive) {
    {
        FakeXmppServer first;
        auto client = makeClient(first);
        EventLog log(*client, {QStringLiteral("streamNegotiated")});
        client->connect();
        waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
        // Neither message is acknowledged on the first server, so both are still open when that
        // client ends.
        client->send(chat(QStringLiteral("arrived")));
        client->send(chat(QStringLiteral("lost")));
        waitUntil([&] { return sentContaining(first, QStringLiteral("lost")); });
        runFor(std::chrono::milliseconds(100));
    }
    FakeXmppServer second;
    // Goes out as h='1' in <resumed>, which acknowledges "arrived" and leaves "lost" to be sent
    // again.
    second.handledByServer = 1; // the server got the first message only
    auto client = makeClient(second);
    EventLog log(*client, {QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    waitUntil([&] { return sentContaining(second, QStringLiteral("lost")); });
    // Checked once "lost" is there: a resend in the original order would have shown "arrived" by
    // then.
    EXPECT_FALSE(sentContaining(second, QStringLiteral("arrived")));
}

TEST_F(VexalNegotiationTest, AWrongPasswordReportsFailedAuthentication) {
    FakeXmppServer server;
    auto client = makeClient(server, QStringLiteral("wrong"));
    EventLog log(*client, {QStringLiteral("failedAuthentication"), QStringLiteral("streamNegotiated")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("failedAuthentication")); });
    // Time for a retry to show. The peer counts each link it creates, so one connection means the
    // client did not try again after the failure.
    runFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(log.contains(QStringLiteral("streamNegotiated")));
    EXPECT_EQ(server.peer->connections, 1);
}

TEST_F(VexalNegotiationTest, DeliversMessagesAndPresencesAsEvents) {
    FakeXmppServer server;
    auto client = makeClient(server);
    // Subscribes to all the events expected below, because the order check sees nothing that is
    // not listed here.
    EventLog log(*client, {QStringLiteral("streamNegotiated"), QStringLiteral("message"), QStringLiteral("presence"),
                           QStringLiteral("presence_subscribed"), QStringLiteral("changed_subscription")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("streamNegotiated")); });
    // The message deliberately has no "to", for the address check at the end of the test.
    server.peer->push(QStringLiteral("<message from='peer@example.org/x'><body>no to</body></message>"
                                     "<presence from='peer@example.org' type='subscribed'/>"));
    // Waits for the last expected event, so the list is complete when compared. The single
    // presence must raise three events, from the general one to changed_subscription.
    waitUntil([&] { return log.contains(QStringLiteral("changed_subscription")); });
    // mid(1) skips streamNegotiated.
    EXPECT_EQ(log.events.mid(1), (QStringList{QStringLiteral("message"), QStringLiteral("presence"),
                                             QStringLiteral("presence_subscribed"),
                                             QStringLiteral("changed_subscription")}));
    const auto message = std::any_cast<std::shared_ptr<Message>>(log.values[1]);
    // A message without an addressee is taken as sent to the bound address, resource included.
    EXPECT_EQ(message->to->full(), kAccount);
}

TEST_F(VexalNegotiationTest, AStreamOpenWithoutVersionIsReportedAsLegacy) {
    FakeXmppServer server;
    // Replaces the fake's whole behaviour before connecting: the reply lacks a version and no
    // features follow, so the missing version is all the client has to go by.
    server.peer->onReceive = [&](const QString &text) {
        if (text.startsWith(u"<open"))
            server.peer->push(QStringLiteral("<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' from='example.org'/>"));
    };
    auto client = makeClient(server);
    EventLog log(*client, {QStringLiteral("legacyProtocol")});
    client->connect();
    waitUntil([&] { return log.contains(QStringLiteral("legacyProtocol")); });
}

} // namespace
} // namespace vexal
