/*
 * Runs an XmppService against a scripted XMPP server, a database opened in a temporary directory,
 * a fake crypto and timers that a test fires by hand. A test acts from one of two sides: it calls
 * the service, or it pushes raw stanzas through `server.peer`. The service works asynchronously,
 * so the result is then awaited in one of three places: the stored rows, the event streams, or the
 * text the server has received. Where nothing should happen, the test lets the loop run for a
 * short while or waits for a later stanza to take effect, and then looks. Answers to requests,
 * whether `iqAnswers` entries or `onReceive` hooks, have to be in place before the request they
 * answer is made. Matches against sent text are plain substring matches, so quote style, attribute
 * order and escaping count.
 */
#include "xmpp_service_test_support.h"
#include "wait_until.h"

#include "vexal/client/vexal.h"
#include "vexal/connection/transport_state.h"
#include "vexal/log/log.h"
#include "vexal/transport/transport.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeMessageCrypto;
using testing::ManualTimers;
using testing::runTask;
using testing::ScriptedXmppServer;
using testing::waitUntil;

// The order of the fields matters, because they are destroyed in reverse: the subscription goes
// first, then the vector its callback writes to, then the service, and after it the database,
// clock, crypto, timers and server that the service was given. A new field that the service refers
// to belongs above `service`.
class XmppServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database comes first because the service is built on `*db`. It lives in the
        // temporary directory, so each test starts with an empty store and the files go away with
        // the fixture.
        db = runTask(ChatDatabase::open(directory.path(), QStringLiteral("store"), std::make_shared<InMemorySecureStore>()));
        XmppServiceOptions options;
        // All options have to be set before the constructor call below, which moves them away.
        options.linkFactory = server.peer->factory();
        options.timerFactory = timers.factory();
        // The service reads its monotonic time from `clockMs`, through `this`. Real waiting does
        // not move that time; a test has to add to the field.
        options.monotonicMs = [this] { return clockMs; };
        options.uploadService = QStringLiteral("upload.example.org");
        service = std::make_unique<XmppService>(*db, QStringLiteral("example.org"), directory.path(),
                                                QStringLiteral("me@example.org"), std::nullopt, crypto,
                                                server.password, std::move(options));
        // Listening starts before any test can call connect(), so `states` holds the very first
        // state event too.
        subscription = service->state().listen([this](const XmppEvent &event) { states.push_back(event.type); });
    }

    // connect() returns before the session exists, so this waits until the service itself reports
    // it ready. Tests that need the moments before that call connect() directly.
    void connectAndWait() {
        service->connect();
        waitUntil([&] { return service->isSessionReady(); });
    }

    // Raises the transport's state signal by hand, so the service sees a loss whose kind the test
    // chooses. The tests call it after connect(), since it goes through the service's client.
    void dropConnection(vexal::TransportState state = vexal::TransportState::connectionFailure) {
        service->client()->transport().emit(QStringLiteral("state"), state);
    }

    QTemporaryDir directory;
    ScriptedXmppServer server;
    ManualTimers timers;
    FakeMessageCrypto crypto;
    qint64 clockMs = 100000;
    std::unique_ptr<ChatDatabase> db;
    std::unique_ptr<XmppService> service;
    std::vector<XmppEventType> states;
    StateStreamSubscription subscription;
};

// An archive result as a server sends it while answering a page: message `id`
// from `from` (a bare JID) to `to`, holding `content`, archived at `stamp`.
QString archiveResult(const QString &id, const QString &from, const QString &to, const QString &content,
                      const QString &stamp = QStringLiteral("2024-05-01T10:00:00Z")) {
    // The id is used twice: `b1` gives the archive entry `r-b1` and the inner message `b1`. The
    // sender gets the resource `/x` appended, which is why `from` has to be bare. `content` goes
    // in unescaped and must already be well-formed XML. The single arg() call with five strings
    // fills all places in one pass, so a percent sign followed by a digit inside the content is
    // not taken for another place.
    return QStringLiteral("<message to='me@example.org/desk'><result xmlns='urn:xmpp:mam:2' id='r-%1'>"
                          "<forwarded xmlns='urn:xmpp:forward:0'><delay xmlns='urn:xmpp:delay' stamp='%2'/>"
                          "<message from='%3/x' to='%4' id='%1' type='chat'>%5</message></forwarded></result></message>")
        .arg(id, stamp, from, to, content);
}

// None of this needs a connection: the answers come from the account address handed to the
// constructor.
TEST_F(XmppServiceTest, AddressesUseTheAccountDomain) {
    EXPECT_EQ(service->ownBareJid(), QStringLiteral("me@example.org"));
    // Two steps show here: the blanks are trimmed, and a name without a domain gets the account's
    // own.
    EXPECT_EQ(service->normalizeJid(QStringLiteral(" bob ")), QStringLiteral("bob@example.org"));
    // The resource `other` differs from the one this client uses, so the comparison has to be on
    // the bare address.
    EXPECT_TRUE(service->isSelf(QStringLiteral("me@example.org/other")));
}

TEST_F(XmppServiceTest, ConnectsAnnouncesPresenceAndEnablesCarbons) {
    connectAndWait();
    // The whole vector is compared, so order and number count: the first connect() already
    // announces `reconnecting`, and one `connected` follows.
    EXPECT_EQ(states, (std::vector{XmppEventType::reconnecting, XmppEventType::connected}));
    waitUntil([&] { return !server.sentContaining(QStringLiteral("urn:xmpp:carbons:2")).empty(); });
    // This is checked without a wait of its own. It relies on the presence having gone out by the
    // time the carbons request is seen.
    EXPECT_FALSE(server.sentContaining(QStringLiteral("<presence xmlns='jabber:client'/>")).empty());
}

// The manual timers record the delay asked for and fire on demand, so more than a minute of
// waiting is checked without spending it.
TEST_F(XmppServiceTest, ReconnectDelaysDoubleUpToThirtySeconds) {
    connectAndWait();
    dropConnection();
    // The drop above asked for the first delay. Each of the five passes fires that timer, lets the
    // attempt fail and waits for one more entry, so the list grows from 1 to 6.
    for (int attempt = 1; attempt < 6; ++attempt) {
        // The reconnect fires and fails again before any session.
        server.peer->connectResult = -1;
        // The failing result has to be set before the timer fires, as firing it starts the
        // attempt.
        ASSERT_TRUE(timers.fireLatest());
        waitUntil([&] { return timers.delays.size() == static_cast<std::size_t>(attempt) + 1; });
    }
    using ms = std::chrono::milliseconds;
    // Doubling from 2000 gives 4000, 8000 and 16000. The next step would be 32000, which the limit
    // turns into 30000, and the one after stays there.
    EXPECT_EQ(timers.delays, (std::vector<ms>{2000ms, 4000ms, 8000ms, 16000ms, 30000ms, 30000ms}));

    // A session that comes back starts again at 2 s.
    ostrel::testing::runFor(50ms);
    // The peer still refuses connections, so the negotiated stream is announced by hand. That
    // signal is what sets the delay back, as the drop after it shows.
    service->client()->transport().emit(QStringLiteral("streamNegotiated"));
    dropConnection();
    EXPECT_EQ(timers.delays.back(), 2000ms);
}

// The drop comes straight after connect(), before any session was ready. Such a failure is
// reported as `disconnected` and asks for no timer, unlike a loss after a session.
TEST_F(XmppServiceTest, AFirstConnectionThatFailsIsNotRetried) {
    service->connect();
    dropConnection();
    EXPECT_TRUE(timers.delays.empty());
    EXPECT_EQ(states.back(), XmppEventType::disconnected);
}

TEST_F(XmppServiceTest, SystemResumeReconnectsOnceAndSuppressesTheDisconnectReconnect) {
    service->onSystemResume(); // not connected: ignored
    EXPECT_EQ(std::count(states.begin(), states.end(), XmppEventType::reconnecting), 0);
    connectAndWait();
    // Connecting has already put a `reconnecting` into the list. Clearing it leaves the count
    // below to the two resumes alone.
    states.clear();
    service->onSystemResume();
    // The clock goes from 100000 to 101000, so the second resume comes 1000 ms after the first and
    // has to be swallowed. Without this line both would carry the same time.
    clockMs += 1000;
    service->onSystemResume(); // 1 s later: ignored
    EXPECT_EQ(std::count(states.begin(), states.end(), XmppEventType::reconnecting), 1);

    // The clock still reads 101000. This loss is a consequence of the resume, which is already
    // reconnecting, so a timer here would start a second attempt beside it.
    dropConnection(vexal::TransportState::disconnected); // within 3 s of the resume
    EXPECT_TRUE(timers.delays.empty());
    // The clock is not moved on before the next loss. That loss asks for a timer all the same, so
    // the suppression does not simply last until its time has run out.
    service->client()->transport().emit(QStringLiteral("streamNegotiated"));
    dropConnection(vexal::TransportState::connectionFailure);
    EXPECT_EQ(timers.delays.size(), 1u);
}

// A note to self has nobody to send a receipt, so the returned message already carries the
// delivered status.
TEST_F(XmppServiceTest, AMessageToTheOwnAccountIsStoredDeliveredAndNotSent) {
    connectAndWait();
    const auto message = runTask(service->sendMessage(QStringLiteral("me@example.org"), QStringLiteral("note")));
    EXPECT_EQ(message.deliveryStatus, ChatMessage::kDelivered);
    // An absence cannot be waited for, so the loop runs a while to give an unwanted send the
    // chance to show up. Without it the next check would pass simply by being early.
    ostrel::testing::runFor(50ms);
    EXPECT_TRUE(server.sentContaining(QStringLiteral("note")).empty());
}

TEST_F(XmppServiceTest, DeliversOnceAndAReceiptRaisesTheStatus) {
    connectAndWait();
    // Two things are covered by the way: a recipient without a domain, and a body with a character
    // that XML has to escape.
    const auto message = runTask(service->sendMessage(QStringLiteral("bob"), QStringLiteral("a<b")));
    waitUntil([&] { return !server.sentContaining(message.localId).empty(); });
    // A second negotiation flushes pending messages again: the one sent in
    // this session is not sent twice.
    service->client()->transport().emit(QStringLiteral("streamNegotiated"));
    // The wait gives the flush time to run, so that a second copy would be counted below.
    ostrel::testing::runFor(300ms);
    // The search is for the escaped form, as the server sees raw XML. `a<b` itself would not be
    // found.
    ASSERT_EQ(server.sentContaining(QStringLiteral("a&lt;b")).size(), 1u);

    // The receipt names the message by its local id, which is therefore also the id the recipient
    // sees on the stanza.
    server.peer->push(QStringLiteral("<message from='bob@example.org/x' to='me@example.org/desk'>"
                                     "<received xmlns='urn:xmpp:receipts:0' id='%1'/></message>").arg(message.localId));
    waitUntil([&] {
        const auto stored = runTask(db->getByLocalId(message.localId));
        return stored && stored->deliveryStatus == ChatMessage::kDelivered;
    });
}

// The fake crypto is ready and has an own key, but `peerKeys` holds nothing for bob. The message
// therefore depends on a key fetch, and that brings none.
TEST_F(XmppServiceTest, WithEncryptionAndNoPeerKeyTheMessageFailsAndNothingLeaves) {
    crypto.available = true;
    crypto.privateKey = true;
    connectAndWait();
    // sendMessage() returns before the outcome is known. The failure is written to the stored row
    // later, so the row is polled and not the returned copy.
    const auto message = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("topsecretword")));
    // The key fetch gets an empty PEP node.
    waitUntil([&] {
        const auto stored = runTask(db->getByLocalId(message.localId));
        return stored && stored->deliveryStatus == ChatMessage::kFailed;
    }, 12s);
    // Both searches are needed: the first shows that the text did not leave in clear, the second
    // that no stanza with the message's id went out at all, not even an empty one.
    EXPECT_TRUE(server.sentContaining(QStringLiteral("topsecretword")).empty());
    EXPECT_TRUE(server.sentContaining(message.localId).empty());
}

TEST_F(XmppServiceTest, AFailingEncryptionNeverFallsBackToClearText) {
    crypto.available = true;
    crypto.privateKey = true;
    crypto.failEncrypt = true;
    // Bob's key is present here, so a missing key cannot be the reason for the failure. What is
    // left is the encryption step itself.
    crypto.peerKeys.insert(QStringLiteral("bob@example.org"), QStringLiteral("K"));
    connectAndWait();
    const auto message = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("topsecretword")));
    waitUntil([&] {
        const auto stored = runTask(db->getByLocalId(message.localId));
        return stored && stored->deliveryStatus == ChatMessage::kFailed;
    });
    EXPECT_TRUE(server.sentContaining(QStringLiteral("topsecretword")).empty());
}

// The same stanza with the same id arrives twice, as it can after a resend. One row is stored, yet
// both copies give an event and both are answered, since the sender may have missed the first
// receipt.
TEST_F(XmppServiceTest, StoresAnIncomingMessageOnceAndAnswersTheReceipt) {
    connectAndWait();
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    const QString stanza = QStringLiteral("<message from='bob@example.org/x' to='me@example.org/desk' id='in1' type='chat'>"
                                          "<body>hello</body><request xmlns='urn:xmpp:receipts:0'/></message>");
    server.peer->push(stanza);
    server.peer->push(stanza);
    // Waiting for both events makes sure that the second copy has been handled before the rows are
    // counted.
    waitUntil([&] { return events.size() == 2; });
    waitUntil([&] { return !server.sentContaining(QStringLiteral("urn:xmpp:receipts:0")).empty(); });
    const auto messages = runTask(db->getMessages(QStringLiteral("bob@example.org")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().body, QStringLiteral("hello"));
    const auto receipts = server.sentContaining(QStringLiteral("urn:xmpp:receipts:0"));
    ASSERT_EQ(receipts.size(), 2u); // one per delivery of the stanza
    EXPECT_TRUE(receipts.front().contains(u"in1"));
    EXPECT_TRUE(receipts.front().contains(u"to=\"bob@example.org\""));
}

// A message read from the socket just before the connection broke is
// answered once the next session is up: its sender is not left waiting.
TEST_F(XmppServiceTest, AReceiptAndAReadMarkerMadeWhileDisconnectedGoOutWithTheNextSession) {
    connectAndWait();
    // The session has to have been up before: a loss after a session asks for a reconnect timer,
    // and the test fires that timer further down.
    dropConnection(vexal::TransportState::disconnected);
    ASSERT_FALSE(service->isSessionReady());
    service->sendReceipt(QStringLiteral("bob@example.org"), QStringLiteral("in7"), QStringLiteral("urn:xmpp:receipts:0"));
    service->markRead(QStringLiteral("bob@example.org"), QStringLiteral("in7"));
    // Both calls were made without a session. This gives them time to leave too early, which the
    // next check would catch.
    ostrel::testing::runFor(50ms);
    EXPECT_TRUE(server.sentContaining(QStringLiteral("in7")).empty());

    // Nothing reconnects by itself here, because the timers wait to be fired.
    ASSERT_TRUE(timers.fireLatest());
    waitUntil([&] { return service->isSessionReady(); });
    // The id is searched with its quotes, so it matches as a whole attribute value. Two stanzas
    // are expected, one receipt and one read marker; the two checks below make sure it is not one
    // of them twice.
    waitUntil([&] { return server.sentContaining(QStringLiteral("\"in7\"")).size() == 2u; });
    EXPECT_EQ(server.sentContaining(QStringLiteral("<received xmlns=\"urn:xmpp:receipts:0\" id=\"in7\"/>")).size(), 1u);
    EXPECT_EQ(server.sentContaining(QStringLiteral("<displayed xmlns=\"urn:xmpp:chat-markers:0\" id=\"in7\"/>")).size(), 1u);
}

// Two namespaces are in use, and one is a prefix of the other: `urn:xmpp:receipts` and
// `urn:xmpp:receipts:0`. A receipt is written in the namespace of the request it answers, while an
// own message asks in both.
TEST_F(XmppServiceTest, SpeaksReceiptsWithAStandardClientInItsNamespace) {
    connectAndWait();
    // A receipt request as every XEP-0184 client sends it.
    server.peer->push(QStringLiteral("<message from='bob@example.org/gajim' to='me@example.org/desk' id='std1' type='chat'>"
                                     "<body>hello</body><request xmlns='urn:xmpp:receipts'/>"
                                     "<origin-id xmlns='urn:xmpp:sid:0' id='std1'/></message>"));
    waitUntil([&] { return !server.sentContaining(QStringLiteral("<received")).empty(); });
    const QString receipt = server.sentContaining(QStringLiteral("<received")).front();
    // The closing quote directly after `receipts` matters. Without it the pattern would also match
    // the namespace ending in `:0`.
    EXPECT_TRUE(receipt.contains(u"<received xmlns=\"urn:xmpp:receipts\" id=\"std1\"/>"));
    EXPECT_FALSE(receipt.contains(u"urn:xmpp:receipts:0"));

    // An own message asks in both namespaces; the standard client's receipt raises it.
    const auto message = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("hi bob")));
    waitUntil([&] { return !server.sentContaining(message.localId).empty(); });
    const QString sent = server.sentContaining(message.localId).front();
    EXPECT_TRUE(sent.contains(u"<request xmlns=\"urn:xmpp:receipts:0\"/>"));
    EXPECT_TRUE(sent.contains(u"<request xmlns=\"urn:xmpp:receipts\"/>"));
    server.peer->push(QStringLiteral("<message from='bob@example.org/gajim' to='me@example.org/desk' id='x9'>"
                                     "<received xmlns='urn:xmpp:receipts' id='%1'/></message>").arg(message.localId));
    // The receipt just pushed came in the namespace without `:0`, so this shows that incoming
    // receipts are understood in that form too.
    waitUntil([&] {
        const auto stored = runTask(db->getByLocalId(message.localId));
        return stored && stored->deliveryStatus == ChatMessage::kDelivered;
    });
}

TEST_F(XmppServiceTest, AStandardRetractionRetractsTheMessageItNamesAndNoOther) {
    connectAndWait();
    server.peer->push(QStringLiteral("<message from='bob@example.org/x' id='b1' type='chat'><body>oops</body></message>"));
    // A message whose id happens to be the retraction message's own.
    server.peer->push(QStringLiteral("<message from='bob@example.org/x' id='r1' type='chat'><body>keep me</body></message>"));
    // Both rows have to be there before the retraction arrives. Otherwise the test could pass
    // merely because `r1` was not stored yet.
    waitUntil([&] {
        return runTask(db->getByLocalId(QStringLiteral("b1"))).has_value() && runTask(db->getByLocalId(QStringLiteral("r1"))).has_value();
    });
    // XEP-0424 as other clients send it: the target in `retract`, no origin-id naming it.
    server.peer->push(QStringLiteral("<message from='bob@example.org/x' id='r1' type='chat'>"
                                     "<retract xmlns='urn:xmpp:message-retract:1' id='b1'/>"
                                     "<fallback xmlns='urn:xmpp:fallback:0' for='urn:xmpp:message-retract:1'/>"
                                     "<body>This person attempted to retract a previous message.</body>"
                                     "<store xmlns='urn:xmpp:hints'/></message>"));
    waitUntil([&] { return runTask(db->getByLocalId(QStringLiteral("b1")))->isRetracted; });
    // The right message is retracted by now. The extra time lets a wrong change to `r1` show up as
    // well.
    ostrel::testing::runFor(50ms);
    const auto kept = runTask(db->getByLocalId(QStringLiteral("r1")));
    EXPECT_FALSE(kept->isRetracted);
    // The retraction message carries a fallback body and the id `r1`. Neither may overwrite the
    // text stored under that id.
    EXPECT_EQ(kept->body, QStringLiteral("keep me"));
}

// The escrow text travels in both directions, out with the publish and back with the fetch, and
// the log sees the traffic of both. The test therefore watches the log during both calls.
TEST_F(XmppServiceTest, TheLogOfPublishingAndFetchingTheKeyEscrowHoldsNoKeyText) {
    crypto.privateKey = true;
    crypto.recovery = QStringLiteral("ABCD-EFGH");
    crypto.escrow = QStringLiteral("ZXNjcm93LWtleS10ZXh0");
    // The server stores the items and hands the escrow back on a fetch.
    for (const QString node : {QStringLiteral("public-keys"), QStringLiteral("secret-keys")}) {
        // An entry pairs a fragment of the request with the answer to it. `%ID%` is left for the
        // scripted server to fill with the request's id; arg() passes over it, since it replaces a
        // percent sign followed by a digit.
        server.iqAnswers.insert(QStringLiteral("<publish node=\"urn:xmpp:openpgp:%1:0\"").arg(node),
                                QStringLiteral("<iq type='result' id='%ID%'/>"));
    }
    // The answer holds the same text as `crypto.escrow`, so one search of the log covers what was
    // sent and what was received.
    server.iqAnswers.insert(QStringLiteral("<items node=\"urn:xmpp:openpgp:secret-keys:0\""),
                            QStringLiteral("<iq type='result' id='%ID%'><pubsub xmlns='http://jabber.org/protocol/pubsub'>"
                                           "<items node='urn:xmpp:openpgp:secret-keys:0'><item id='current'>"
                                           "<secret-keys xmlns='urn:xmpp:openpgp:0'>ZXNjcm93LWtleS10ZXh0</secret-keys>"
                                           "</item></items></pubsub></iq>"));
    connectAndWait();
    // After connecting: the service makes the process-wide logger its own then.
    std::vector<QString> lines;
    // `lines` is declared before the log, so it is still alive for as long as the log can call
    // back.
    vexal::Log log{[&](std::string_view line) { lines.push_back(QString::fromUtf8(line.data(), qsizetype(line.size()))); }};
    EXPECT_TRUE(runTask(service->publishOwnKey()));
    EXPECT_EQ(runTask(service->fetchOwnSecretBundle()), crypto.escrow);
    ASSERT_FALSE(server.sentContaining(crypto.escrow).empty()); // the escrow did leave, only the log keeps it back

    // Counts lines and not occurrences: a line that names the fragment twice adds one.
    const auto logged = [&](const QString &fragment) {
        return std::count_if(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(fragment); });
    };
    EXPECT_EQ(logged(crypto.escrow), 0);
    // The answer has to be logged with its item still recognisable and a note in place of the
    // content. Leaving the whole line out would satisfy the zero count above but not this check.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
        return line.contains(u"RECEIVED: <iq")
            && line.contains(u"<items node=\"urn:xmpp:openpgp:secret-keys:0\"><item id=\"current\">(secret key not logged)</item>");
    }));
    // The rest of those lines is written as before: both requests and the answer name the node.
    EXPECT_GE(logged(QStringLiteral("urn:xmpp:openpgp:secret-keys:0")), 3);
}

// A correction may change a message of its own conversation. Here eve names `b1`, an id that
// exists, but in the conversation with bob.
TEST_F(XmppServiceTest, ACorrectionOfAnotherConversationsMessageChangesNothing) {
    connectAndWait();
    server.peer->push(QStringLiteral("<message from='bob@example.org/x' id='b1' type='chat'><body>bob's</body></message>"));
    // Bob's message must be stored first, or the correction would fail to find `b1` for a reason
    // this test is not about.
    waitUntil([&] { return runTask(db->getByLocalId(QStringLiteral("b1"))).has_value(); });
    server.peer->push(QStringLiteral("<message from='eve@example.org/x' type='chat'><body>evil</body>"
                                     "<replace xmlns='urn:xmpp:message-correct:0' id='b1'/></message>"));
    ostrel::testing::runFor(100ms);
    EXPECT_EQ(runTask(db->getByLocalId(QStringLiteral("b1")))->body, QStringLiteral("bob's"));
}

TEST_F(XmppServiceTest, ApprovesSubscriptionsOnlyFromKnownConversations) {
    connectAndWait();
    // This gives bob a conversation record. It is the one difference between the two senders that
    // follow.
    runTask(db->bumpSessionActivity(QStringLiteral("bob@example.org"), 1));
    // The stranger is placed first on purpose: by the time bob's answer is seen, the stranger's
    // request has come in as well.
    server.peer->push(QStringLiteral("<presence from='stranger@example.org' type='subscribe'/>"));
    server.peer->push(QStringLiteral("<presence from='bob@example.org' type='subscribe'/>"));
    waitUntil([&] { return !server.sentContaining(QStringLiteral("type=\"subscribed\"")).empty(); });
    ostrel::testing::runFor(50ms);
    // The pattern depends on `to` being written before `type`. The positive check below uses the
    // same order, so a change in how the stanza is written fails there and does not hide here.
    EXPECT_TRUE(server.sentContaining(QStringLiteral("to=\"stranger@example.org\" type=\"subscribed\"")).empty());
    EXPECT_FALSE(server.sentContaining(QStringLiteral("to=\"bob@example.org\" type=\"subscribed\"")).empty());
}

// Message and retraction are both made before the first connect(), so the retraction has to be
// kept and go out when a session is up.
TEST_F(XmppServiceTest, ARetractionWhileNotInitialisedIsSentAfterConnecting) {
    const auto message = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("x"), {}, {}, {}, false));
    runTask(service->deleteMessage(QStringLiteral("bob@example.org"), message));
    connectAndWait();
    waitUntil([&] { return !server.sentContaining(QStringLiteral("urn:xmpp:message-retract:1")).empty(); });
}

TEST_F(XmppServiceTest, DeletionNoticesFromThirdPartiesAreIgnored) {
    // The conversation id joins two addresses with `|`. The peer is whichever side is not the own
    // account, so both orders give bob.
    EXPECT_EQ(service->conversationPeerFromDeleted(QStringLiteral("me@example.org|bob@example.org"), QString()),
              QStringLiteral("bob@example.org"));
    EXPECT_EQ(service->conversationPeerFromDeleted(QStringLiteral("bob@example.org|me@example.org"), QString()),
              QStringLiteral("bob@example.org"));
    connectAndWait();
    // The conversation with ann has to exist, or its survival would prove nothing. The notice
    // below comes from eve, who is neither ann nor the own account.
    runTask(db->bumpSessionActivity(QStringLiteral("ann@example.org"), 1));
    server.peer->push(QStringLiteral("<message from='eve@example.org'><conversation-deleted "
                                     "xmlns='urn:yourapp:conversation-delete:1' conversation-id='ann@example.org'/></message>"));
    ostrel::testing::runFor(100ms);
    EXPECT_TRUE(runTask(db->getSession(QStringLiteral("ann@example.org"))).has_value());
}

TEST_F(XmppServiceTest, HistoryWhileDisconnectedSendsNothingAndPagesUntilComplete) {
    // The task finishes without a connection; it does not wait for one to appear.
    runTask(service->requestHistory());
    EXPECT_TRUE(server.sentContaining(QStringLiteral("urn:xmpp:mam:2")).empty());
    int pages = 0;
    connectAndWait();
    // The old handler is copied into `previous` before the new one is assigned, and it is called
    // first. It answers the rest of the traffic, so dropping that call would leave other requests
    // without their replies.
    server.peer->onReceive = [this, &pages, previous = server.peer->onReceive](const QString &text) {
        previous(text);
        // Asking for bob's address as well keeps other archive queries, such as a sync of the
        // whole account, out of the count.
        if (!text.startsWith(u"<iq") || !text.contains(u"urn:xmpp:mam:2") || !text.contains(u"bob@example.org"))
            return;
        ++pages;
        // Pages 1 and 2 answer `complete='false'` with the markers p1 and p2, and page 3 answers
        // `true`. The service has to ask again twice and then stop. The page number has an arg()
        // call of its own because the call with several arguments takes strings.
        server.peer->push(QStringLiteral("<iq type='result' id='%1'><fin xmlns='urn:xmpp:mam:2' complete='%2'>"
                                         "<set xmlns='http://jabber.org/protocol/rsm'><last>p%3</last></set></fin></iq>")
                              .arg(ScriptedXmppServer::idOf(text), pages == 3 ? QStringLiteral("true") : QStringLiteral("false"))
                              .arg(pages));
    };
    runTask(service->requestHistory(QStringLiteral("bob@example.org")), 20s);
    EXPECT_EQ(pages, 3);
}

// The deletion has to be remembered with its time and not just carried out, because the archive
// can hand the same messages out again later.
TEST_F(XmppServiceTest, ADeletedConversationStaysDeletedWhenTheServerKeepsItsArchive) {
    connectAndWait();
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    server.peer->push(QStringLiteral("<message from='bob@example.org/x' id='b1' type='chat'><body>before</body></message>"));
    // The message has to be stored before the deletion, so that there is a conversation to delete.
    waitUntil([&] { return events.size() == 1; });
    runTask(service->deleteConversation(QStringLiteral("bob@example.org")));
    ASSERT_FALSE(runTask(db->getSession(QStringLiteral("bob@example.org"))));

    // The server ignores the deletion: a full sync hands the old message out
    // again, beside one archived after the deletion.
    const auto result = [](const QString &id, const QDateTime &stamp, const QString &body) {
        return archiveResult(id, QStringLiteral("bob@example.org"), QStringLiteral("me@example.org"),
                             QStringLiteral("<body>%1</body>").arg(body), stamp.toUTC().toString(Qt::ISODate));
    };
    // Read after the deletion, so the two stamps fall on either side of it: `b1` 60 s before this
    // moment and `b2` 60 s after it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    server.peer->onReceive = [&, previous = server.peer->onReceive](const QString &text) {
        previous(text);
        if (!text.startsWith(u"<iq") || !text.contains(u"urn:xmpp:mam:2"))
            return;
        server.peer->push(result(QStringLiteral("b1"), now.addSecs(-60), QStringLiteral("before")));
        server.peer->push(result(QStringLiteral("b2"), now.addSecs(60), QStringLiteral("after")));
        server.peer->push(QStringLiteral("<iq type='result' id='%1'><fin xmlns='urn:xmpp:mam:2' complete='true'/></iq>")
                              .arg(ScriptedXmppServer::idOf(text)));
    };
    runTask(service->requestHistory(), 20s);
    // The live message gave the first event, so two more are awaited after the deletion. The first
    // of them has to be marked as coming from the archive.
    waitUntil([&] { return events.size() == 3; });
    EXPECT_TRUE(events[1].fromArchive);
    const auto messages = runTask(db->getMessages(QStringLiteral("bob@example.org")));
    // The stamp decides: `b1` lies before the deletion and stays away, while `b2` lies after it
    // and starts the conversation anew.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().body, QStringLiteral("after"));
    // The preview in the conversation record must follow the same rule and not show the deleted
    // text.
    EXPECT_EQ(runTask(db->getSession(QStringLiteral("bob@example.org")))->lastMessage, QStringLiteral("after"));
}

TEST_F(XmppServiceTest, TheAccountsOwnPresenceLeavesTheConversationListAlone) {
    connectAndWait();
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    runTask(db->bumpSessionActivity(QStringLiteral("bob@example.org"), 1));

    // The server's echo of this resource's presence, and another resource of
    // the account coming, changing its status and going.
    server.peer->push(QStringLiteral("<presence from='me@example.org/desk' to='me@example.org/desk'/>"));
    server.peer->push(QStringLiteral("<presence from='me@example.org/phone'><show>away</show><status>out</status>"
                                     "<standard xmlns='ostrel:standard' show='lunch'/></presence>"));
    server.peer->push(QStringLiteral("<presence from='me@example.org/phone' type='unavailable'/>"));
    // A contact's presence after them: once it is handled, so are they.
    server.peer->push(QStringLiteral("<presence from='bob@example.org/x'/>"));
    waitUntil([&] { return !events.empty(); });
    ostrel::testing::runFor(50ms);
    // Four presences went in and one event came out, bob's. The three from the own account must
    // give none.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.front().peer, QStringLiteral("bob@example.org"));
    const auto after = runTask(db->getAllSessions());
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after.front().remoteJid, QStringLiteral("bob@example.org"));
    // The sessions counted above leave no room for an own record either; this asks for it by its
    // address.
    EXPECT_FALSE(runTask(db->getSession(QStringLiteral("me@example.org"))));

    // A conversation with the own address (notes to self) keeps its record too.
    runTask(db->bumpSessionActivity(QStringLiteral("me@example.org"), 2));
    // The record is kept as a whole and compared as a whole at the end, so a change to any field
    // the comparison covers would show.
    const auto notes = runTask(db->getSession(QStringLiteral("me@example.org")));
    server.peer->push(QStringLiteral("<presence from='me@example.org/phone'><show>dnd</show></presence>"));
    // Bob's second presence serves as the marker again: once its event is in, the own account's
    // presence before it has been dealt with.
    server.peer->push(QStringLiteral("<presence from='bob@example.org/x' type='unavailable'/>"));
    waitUntil([&] { return events.size() == 2; });
    EXPECT_EQ(runTask(db->getSession(QStringLiteral("me@example.org"))), notes);
}

// The query is three characters long but one after trimming. The length is therefore judged on the
// trimmed text, and too short a query gives an empty result without asking the server.
TEST_F(XmppServiceTest, ASearchForOneCharacterSendsNothing) {
    connectAndWait();
    EXPECT_TRUE(runTask(service->searchUsers(QStringLiteral(" a "))).isEmpty());
    EXPECT_TRUE(server.sentContaining(QStringLiteral("jabber:iq:search")).empty());
}

TEST_F(XmppServiceTest, StoresContactsStatusesAndClearsThemWhenOffline) {
    connectAndWait();
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    // Reads the row afresh on each call, so every check sees the current state. It dereferences
    // without a test and therefore needs bob's record to exist; here the first presence creates
    // it.
    const auto session = [&] { return *runTask(db->getSession(QStringLiteral("bob@example.org"))); };

    server.peer->push(QStringLiteral("<presence from='bob@example.org/x'><show>xa</show><status> Lunch </status>"
                                     "<standard xmlns='ostrel:standard' show='lunch'/>"
                                     "<xstatus xmlns='ostrel:xstatus' id='coffee' birthday='true' desc='brb'/></presence>"));
    waitUntil([&] { return events.size() == 1; });
    EXPECT_TRUE(session().isOnline);
    EXPECT_EQ(session().standardId, QStringLiteral("lunch"));
    EXPECT_EQ(session().xstatusId, QStringLiteral("coffee"));
    // The status was sent as ` Lunch ` with blanks around it, and they are trimmed before it is
    // stored.
    EXPECT_EQ(session().statusText, QStringLiteral("Lunch"));
    EXPECT_TRUE(session().xstatusBirthday);

    // Without any extension the stored status stays.
    server.peer->push(QStringLiteral("<presence from='bob@example.org/x'/>"));
    // A bare presence says nothing about the status, which is different from clearing it. `coffee`
    // from the first presence has to survive.
    waitUntil([&] { return events.size() == 2; });
    EXPECT_EQ(session().xstatusId, QStringLiteral("coffee"));

    // A "subscribed" answer is neither answered nor stored.
    server.peer->push(QStringLiteral("<presence from='bob@example.org' type='subscribed'/>"));
    server.peer->push(QStringLiteral("<presence from='bob@example.org/x' type='unavailable'/>"));
    // The `subscribed` presence adds no event, so the third one belongs to `unavailable`. Going
    // offline, unlike the bare presence above, does clear the stored ids.
    waitUntil([&] { return events.size() == 3; });
    EXPECT_FALSE(session().isOnline);
    EXPECT_FALSE(session().xstatusId);
    EXPECT_FALSE(session().standardId);
}

TEST_F(XmppServiceTest, ComposingClearsAfterSixSecondsAndPausedAtOnce) {
    connectAndWait();
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    const auto state = [&] { return runTask(db->getSession(QStringLiteral("bob@example.org")))->chatState; };
    const QString composing = QStringLiteral("<message from='bob@example.org/x'><composing xmlns='http://jabber.org/protocol/chatstates'/></message>");
    // The chat state is kept in the conversation record, and `state` dereferences that record, so
    // it has to exist before the first check.
    runTask(db->bumpSessionActivity(QStringLiteral("bob@example.org"), 1));
    // Connecting may have asked for timers of its own, so the new one is counted from here and not
    // from zero.
    const std::size_t timersBefore = timers.delays.size();

    server.peer->push(composing);
    waitUntil([&] { return events.size() == 1; });
    EXPECT_EQ(state(), QStringLiteral("composing"));
    ASSERT_EQ(timers.delays.size(), timersBefore + 1);
    EXPECT_EQ(timers.delays.back(), 6000ms);
    // The latest timer is the one the composing note just started. Firing it stands for the 6 s
    // passing without another note.
    ASSERT_TRUE(timers.fireLatest());
    waitUntil([&] { return !state().has_value(); });

    server.peer->push(composing);
    server.peer->push(QStringLiteral("<message from='bob@example.org/x'><paused xmlns='http://jabber.org/protocol/chatstates'/></message>"));
    waitUntil([&] { return events.size() == 3; });
    EXPECT_FALSE(state().has_value());
    // The second composing note started a timer again. The pause has to cancel it as well as clear
    // the state, or it would still be waiting here.
    EXPECT_EQ(timers.activeCount(), 0);
}

TEST_F(XmppServiceTest, TheServersCopyOfAnOwnMessageConfirmsItAndAnotherDevicesMessageIsNotResent) {
    connectAndWait();
    const auto sent = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("mine"), {}, {}, {}, false));
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    // The copy carries the id `x` and not the local id of the stored message, so it cannot be
    // matched by that id. It still has to confirm the existing row and hand over the server's id
    // `srv-1`.
    server.peer->push(QStringLiteral(
        "<message from='me@example.org' to='me@example.org/desk'><sent xmlns='urn:xmpp:carbons:2'>"
        "<forwarded xmlns='urn:xmpp:forward:0'><message from='me@example.org/desk' to='bob@example.org' id='x'>"
        "<body>mine</body><stanza-id xmlns='urn:xmpp:sid:0' id='srv-1' by='me@example.org'/></message></forwarded></sent></message>"));
    // This one was written on another device. It has no row here yet, so it is stored as a new
    // outgoing message.
    server.peer->push(QStringLiteral(
        "<message from='me@example.org' to='me@example.org/desk'><sent xmlns='urn:xmpp:carbons:2'>"
        "<forwarded xmlns='urn:xmpp:forward:0'><message from='me@example.org/phone' to='bob@example.org' id='phone-1'>"
        "<body>from phone</body></message></forwarded></sent></message>"));
    waitUntil([&] { return events.size() == 2; });
    const auto confirmed = runTask(db->getByLocalId(sent.localId));
    EXPECT_EQ(confirmed->stanzaId, QStringLiteral("srv-1"));
    EXPECT_EQ(confirmed->deliveryStatus, ChatMessage::kDelivered);
    const auto other = runTask(db->getByLocalId(QStringLiteral("phone-1")));
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->isOutgoing);
    // The status matters for more than display: a negotiated stream flushes pending messages, and
    // this one must not count as pending.
    EXPECT_EQ(other->deliveryStatus, ChatMessage::kDelivered);
    // Triggers that flush again. If the phone's message were taken for an unsent one, its text
    // would now go out a second time.
    service->client()->transport().emit(QStringLiteral("streamNegotiated"));
    ostrel::testing::runFor(200ms);
    EXPECT_TRUE(server.sentContaining(QStringLiteral("from phone")).empty());
}

TEST_F(XmppServiceTest, AFetchedPeerKeyIsStoredUsedAndNotFetchedAgainWhileForgedAnswersAreIgnored) {
    crypto.available = true;
    crypto.privateKey = true;
    int fetches = 0;
    server.peer->onReceive = [this, &fetches, previous = server.peer->onReceive](const QString &text) {
        previous(text);
        if (!text.startsWith(u"<iq") || !text.contains(u"openpgp:public-keys:0"))
            return;
        // Counting in the hook counts requests and not answers, so the two replies to one fetch
        // still make 1.
        ++fetches;
        const QString id = ScriptedXmppServer::idOf(text);
        // Both answers carry the id of the real request and differ in sender and key. Matching the
        // id alone would accept the first, so the sender has to be compared with the address that
        // was asked.
        const QString answer = QStringLiteral("<iq type='result' id='%1' from='%2'><pubsub xmlns='http://jabber.org/protocol/pubsub'>"
                                              "<items node='urn:xmpp:openpgp:public-keys:0'><item id='current'>"
                                              "<public-keys xmlns='urn:xmpp:openpgp:0'>%3</public-keys></item></items></pubsub></iq>");
        // A forged answer first, then the real one.
        server.peer->push(answer.arg(id, QStringLiteral("eve@example.org"), QStringLiteral("EVIL")));
        server.peer->push(answer.arg(id, QStringLiteral("bob@example.org"), QStringLiteral("BOBKEY")));
    };
    connectAndWait();
    const auto first = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("one")));
    waitUntil([&] { return !server.sentContaining(first.localId).empty(); });
    // The key has to arrive in two places: in the crypto, which encrypts with it, and in the
    // database, where it is kept.
    EXPECT_EQ(crypto.peerKeys.value(QStringLiteral("bob@example.org")), QStringLiteral("BOBKEY"));
    EXPECT_EQ(runTask(db->getPeerKey(QStringLiteral("bob@example.org")))->publicKey, QStringLiteral("BOBKEY"));
    EXPECT_TRUE(server.sentContaining(first.localId).front().contains(u"urn:xmpp:openpgp:0"));

    const auto second = runTask(service->sendMessage(QStringLiteral("bob@example.org"), QStringLiteral("two")));
    waitUntil([&] { return !server.sentContaining(second.localId).empty(); });
    // Still 1 after a second message to the same contact, so that message used the stored key.
    EXPECT_EQ(fetches, 1);
}

// Accepts one HTTP request on loopback and answers it with `status`.
class OneShotHttpServer {
public:
    // Listens on a port the system picks, so url() is meaningful once the object exists. The
    // callbacks capture `this`, so the object has to stay where it is, and they run while the
    // test's event loop does.
    explicit OneShotHttpServer(int status) : status_(status) {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            QTcpSocket *socket = server_.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // TCP may deliver the request in pieces, so each read is appended and the checks
                // below start over on all the bytes received so far.
                request += socket->readAll();
                const qsizetype end = request.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // Without a Content-Length header the capture is empty and converts to 0, so the
                // request counts as complete once its headers are.
                const auto length = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"),
                                                       QRegularExpression::CaseInsensitiveOption)
                                        .match(QString::fromLatin1(request.left(end)))
                                        .captured(1)
                                        .toLongLong();
                // `end` is where the blank line starts and 4 is the length of `\r\n\r\n`, so the
                // difference is the number of body bytes received. For the 7 bytes of `PNGDATA`
                // the answer waits until that number reaches 7.
                if (request.size() - end - 4 < length)
                    return;
                socket->write(QStringLiteral("HTTP/1.1 %1 X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n")
                                  .arg(status_)
                                  .toLatin1());
                // Closing this way first writes out what is still pending, so the answer is not
                // cut off.
                socket->disconnectFromHost();
            });
        });
    }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    // The raw request, headers and body, for the test to inspect once the upload is over.
    QByteArray request;

private:
    QTcpServer server_;
    int status_;
};

// The two addresses differ on purpose: the file is uploaded to `putUrl`, while the `get` address
// is the one recipients are given. arg() leaves `%ID%` in place for the scripted server.
QString slotAnswer(const QString &putUrl) {
    return QStringLiteral("<iq type='result' id='%ID%' from='upload.example.org'><slot xmlns='urn:xmpp:http:upload:0'>"
                          "<put url='%1'><header name='Authorization'>Bearer t</header></put>"
                          "<get url='https://files.example.org/a.png'/></slot></iq>").arg(putUrl);
}

TEST_F(XmppServiceTest, UploadsThroughTheSlotAndSendsTheAttachment) {
    // Created before the slot answer, because that answer has to contain the port this server got.
    OneShotHttpServer http(201);
    server.iqAnswers.insert(QStringLiteral("urn:xmpp:http:upload:0"), slotAnswer(http.url(QStringLiteral("/put/a.png"))));
    connectAndWait();
    const auto stored = runTask(service->sendMedia(QStringLiteral("bob@example.org"), QByteArray("PNGDATA"),
                                                   QStringLiteral("a.png"), QStringLiteral("/tmp/local-a.png"),
                                                   QStringLiteral("image/png")));
    // The returned message still points to the local file, so it can be shown before the upload is
    // done. The stored row changes to the public address later, as checked below.
    EXPECT_EQ(stored.attachmentUrl, QStringLiteral("/tmp/local-a.png"));
    waitUntil([&] { return !server.sentContaining(stored.localId).empty(); }, 10s);
    EXPECT_TRUE(server.sentContaining(stored.localId).front().contains(u"https://files.example.org/a.png"));
    EXPECT_EQ(runTask(db->getByLocalId(stored.localId))->attachmentUrl, QStringLiteral("https://files.example.org/a.png"));
    EXPECT_TRUE(http.request.startsWith("PUT /put/a.png"));
    // The header comes from the slot answer and has to be repeated on the PUT.
    EXPECT_TRUE(http.request.contains("Authorization: Bearer t"));
    EXPECT_TRUE(http.request.endsWith("PNGDATA"));
}

TEST_F(XmppServiceTest, AFailedUploadMarksTheMessageFailedAndAnEmptyRecordingSendsNothing) {
    // The slot is granted as usual, and it is the upload itself that the server turns down with
    // 500.
    OneShotHttpServer http(500);
    server.iqAnswers.insert(QStringLiteral("urn:xmpp:http:upload:0"), slotAnswer(http.url(QStringLiteral("/put"))));
    connectAndWait();
    const auto stored = runTask(service->sendMedia(QStringLiteral("bob@example.org"), QByteArray("x"), QStringLiteral("f.bin"),
                                                   QStringLiteral("/tmp/f.bin"), QStringLiteral("application/octet-stream")));
    waitUntil([&] { return runTask(db->getByLocalId(stored.localId))->deliveryStatus == ChatMessage::kFailed; }, 10s);

    QFile empty(directory.filePath(QStringLiteral("voice_1.m4a")));
    // Opening for writing and closing again leaves an existing file of 0 bytes, so the refusal
    // below is about the empty content and not a missing file.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_FALSE(runTask(service->sendVoiceMessage(QStringLiteral("bob@example.org"), empty.fileName())));
}

// An archived message from bob, encrypted by the fake crypto: `payload` is
// what the payload holds.
QString archivedEncrypted(const QString &id, const QString &payload) {
    // The fake's cipher text has the form `ENC[sender:plain]`. The plain part is XML itself, so it
    // is escaped below; otherwise the parser would see child elements inside `openpgp` and not its
    // text. The origin id equals the message id, so a correction can name it.
    const QString plain = QStringLiteral("<signcrypt xmlns='urn:xmpp:openpgp:0'><payload>") + payload
        + QStringLiteral("</payload></signcrypt>");
    return archiveResult(id, QStringLiteral("bob@example.org"), QStringLiteral("me@example.org"),
                         QStringLiteral("<origin-id xmlns='urn:xmpp:sid:0' id='%1'/>"
                                        "<openpgp xmlns='urn:xmpp:openpgp:0'>%2</openpgp>")
                             .arg(id, (QStringLiteral("ENC[bob@example.org:") + plain + u']').toHtmlEscaped()));
}

TEST_F(XmppServiceTest, AnArchivedCorrectionWaitsForItsMessageWhoseDecryptionFinishesLast) {
    crypto.available = true;
    crypto.privateKey = true;
    crypto.peerKeys.insert(QStringLiteral("bob@example.org"), QStringLiteral("K"));
    // `frist` occurs in the message `m1` and not in its correction `m2`, so the fake holds back
    // the decryption of `m1` alone and the correction overtakes it.
    crypto.holdDecryptionOf = QStringLiteral("frist");
    connectAndWait();
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    server.peer->onReceive = [&, previous = server.peer->onReceive](const QString &text) {
        previous(text);
        if (!text.startsWith(u"<iq") || !text.contains(u"urn:xmpp:mam:2"))
            return;
        server.peer->push(archivedEncrypted(QStringLiteral("m1"), QStringLiteral("<body>frist</body>")));
        server.peer->push(archivedEncrypted(
            QStringLiteral("m2"),
            QStringLiteral("<body>first</body><replace xmlns='urn:xmpp:message-correct:0' id='m1'/>")));
        server.peer->push(QStringLiteral("<iq type='result' id='%1'><fin xmlns='urn:xmpp:mam:2' complete='true'/></iq>")
                              .arg(ScriptedXmppServer::idOf(text)));
    };
    runTask(service->requestHistory(), 20s);
    // The correction is decrypted; the message it corrects is not yet.
    waitUntil([&] { return !server.sentContaining(QStringLiteral("urn:xmpp:mam:2")).empty(); });
    // Runs the event loop for 50 ms, which gives the correction time to come through on its own.
    // The check below demands that it does not.
    QEventLoop settle;
    QTimer::singleShot(50ms, &settle, &QEventLoop::quit);
    settle.exec();
    EXPECT_TRUE(events.empty());
    // Lets the held decryption finish. From here the message can be stored and the waiting
    // correction applied to it.
    crypto.releaseHeld.complete({});

    // (The sync at sign-in may bring the same page a second time.)
    waitUntil([&] { return events.size() >= 2; });
    // The order is the point: the message is announced first and its edit second, although the
    // edit was ready earlier.
    EXPECT_EQ(events[0].type, XmppEventType::message);
    EXPECT_EQ(events[1].type, XmppEventType::edited);
    const auto messages = runTask(db->getMessages(QStringLiteral("bob@example.org")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().body, QStringLiteral("first"));
    EXPECT_TRUE(messages.front().isEdited);
}

TEST_F(XmppServiceTest, MessagesOfANewContactArrivingTogetherFetchTheirKeyOnce) {
    crypto.available = true;
    crypto.privateKey = true;
    connectAndWait();
    int keyFetches = 0;
    server.peer->onReceive = [&, previous = server.peer->onReceive](const QString &text) {
        previous(text);
        // The account's own key is kept under the same node name, so the filter also asks for
        // bob's address.
        if (!text.startsWith(u"<iq") || !text.contains(u"urn:xmpp:openpgp:public-keys:0") || !text.contains(u"bob@"))
            return;
        ++keyFetches;
        // The answer says there is no key, so nothing is stored that could spare the next message
        // a fetch. The three messages still have to share one request.
        server.peer->push(QStringLiteral("<iq type='error' from='bob@example.org' id='%1'><error type='cancel'>"
                                         "<item-not-found xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>")
                              .arg(ScriptedXmppServer::idOf(text)));
    };
    for (int i = 0; i < 3; ++i)
        server.peer->push(QStringLiteral("<message from='bob@example.org/x' to='me@example.org' id='e%1' type='chat'>"
                                         "<openpgp xmlns='urn:xmpp:openpgp:0'>ENC[bob@example.org:x]</openpgp></message>")
                              .arg(i));
    // A plain message after them is applied once they are dealt with.
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    server.peer->push(QStringLiteral("<message from='carol@example.org/x' id='c1' type='chat'><body>hi</body></message>"));
    waitUntil([&] { return !events.empty(); });
    // Carol's event is in, so bob's three messages have been dealt with, and together they made
    // one request.
    EXPECT_EQ(keyFetches, 1);
}

// In the order they were written the page holds: `o1` (ping), `m0` (marks `o1` as displayed),
// `m1`, `m2`, `m3` (corrects `m2`) and `m4` (retracts `m1`). It arrives the other way round, so
// each of the three references comes before the message it names and has to be kept until that one
// is there.
TEST_F(XmppServiceTest, APageOfTheArchiveNewestFirstStillAppliesCorrectionsRetractionsAndMarkers) {
    connectAndWait();
    const auto result = [](const QString &id, const QString &from, const QString &content) {
        // The recipient follows from the sender: what the own account wrote goes to bob, and
        // everything else comes to the own account. All results share the default stamp, so the
        // stamps cannot tell their order.
        const QString to = from.startsWith(u"me@") ? QStringLiteral("bob@example.org") : QStringLiteral("me@example.org");
        return archiveResult(id, from, to, QStringLiteral("<origin-id xmlns='urn:xmpp:sid:0' id='%1'/>").arg(id) + content);
    };
    server.peer->onReceive = [&, previous = server.peer->onReceive](const QString &text) {
        previous(text);
        if (!text.startsWith(u"<iq") || !text.contains(u"urn:xmpp:mam:2"))
            return;
        // Newest first, as a flipped page comes.
        server.peer->push(result(QStringLiteral("m4"), QStringLiteral("bob@example.org"),
                                 QStringLiteral("<retract xmlns='urn:xmpp:message-retract:1' id='m1'/>")));
        server.peer->push(result(QStringLiteral("m3"), QStringLiteral("bob@example.org"),
                                 QStringLiteral("<body>second</body><replace xmlns='urn:xmpp:message-correct:0' id='m2'/>")));
        server.peer->push(result(QStringLiteral("m2"), QStringLiteral("bob@example.org"), QStringLiteral("<body>secnod</body>")));
        server.peer->push(result(QStringLiteral("m1"), QStringLiteral("bob@example.org"), QStringLiteral("<body>oops</body>")));
        server.peer->push(result(QStringLiteral("m0"), QStringLiteral("bob@example.org"),
                                 QStringLiteral("<displayed xmlns='urn:xmpp:chat-markers:0' id='o1'/>")));
        server.peer->push(result(QStringLiteral("o1"), QStringLiteral("me@example.org"), QStringLiteral("<body>ping</body>")));
        server.peer->push(QStringLiteral("<iq type='result' id='%1'><fin xmlns='urn:xmpp:mam:2' complete='true'/></iq>")
                              .arg(ScriptedXmppServer::idOf(text)));
    };
    runTask(service->requestHistory(), 20s);
    // Both rows are tested for existence first, because they may not be stored yet while the page
    // is being worked through.
    waitUntil([&] {
        const auto m1 = runTask(db->getByLocalId(QStringLiteral("m1")));
        const auto m2 = runTask(db->getByLocalId(QStringLiteral("m2")));
        return m1 && m1->isRetracted && m2 && m2->isEdited;
    });
    // A later sync brings the page again, the corrected message after its
    // correction: the correction stays.
    std::vector<XmppEvent> events;
    auto listening = service->events().listen([&](const XmppEvent &event) { events.push_back(event); });
    runTask(service->requestHistory(), 20s);
    // The page has six results. Waiting for as many events means that the repeated `m2` with its
    // old text has been handled as well.
    waitUntil([&] { return events.size() >= 6; });
    EXPECT_EQ(runTask(db->getByLocalId(QStringLiteral("m2")))->body, QStringLiteral("second"));
    waitUntil([&] { return runTask(db->getByLocalId(QStringLiteral("o1")))->deliveryStatus == ChatMessage::kDisplayed; });
    QStringList visible;
    for (const ChatMessage &m : runTask(db->getMessages(QStringLiteral("bob@example.org"))))
        visible << m.body;
    // Sorted so that the comparison does not depend on the order of messages with equal stamps.
    visible.sort();
    // Two texts are left: `m1` is retracted and not listed, `m2` shows its corrected body, and the
    // marker, the correction and the retraction are no messages of their own.
    EXPECT_EQ(visible, (QStringList{QStringLiteral("ping"), QStringLiteral("second")}));
}

} // namespace
} // namespace ostrel
