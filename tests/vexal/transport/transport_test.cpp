/*
 * Drives a Transport against a scripted peer that takes the place of the native connection. The
 * peer records what the transport writes in received, and push feeds it text as if it came from
 * the server. Since both directions run asynchronously, tests wait for a visible effect before
 * checking, above all before checking that something is absent. They cover the opening of the
 * stream, the queue held until the session starts, awaited answers, routing of incoming elements,
 * logging and failure.
 */
#include "vexal/transport/transport.h"

#include "scripted_native_link.h"
#include "wait_until.h"

#include "vexal/client/sm_enable.h"
#include "vexal/client/sm_enabled.h"
#include "vexal/client/stream_features.h"
#include "vexal/connection/server_address_exception.h"
#include "vexal/handler/handler.h"
#include "vexal/handler/router.h"
#include "vexal/log/log.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/stanza_exception.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexal {
namespace {

using ostrel::testing::runFor;
using ostrel::testing::runTask;
using ostrel::testing::ScriptedPeer;
using ostrel::testing::waitUntil;

std::shared_ptr<Message> chat(const QString &body) {
    auto message = std::make_shared<Message>();
    message->to = JabberID(QStringLiteral("peer@example.org"));
    message->body = body;
    return message;
}

class TransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The peer has to exist first, because the transport is given its factory on construction.
        peer = std::make_shared<ScriptedPeer>();
        transport = std::make_unique<Transport>(QStringLiteral("example.org"), JabberID(QStringLiteral("me@example.org/desk")),
                                                directory.path(), peer->factory());
    }

    // Returns once the peer has received something, so received is not empty and front() may be
    // used afterwards.
    void connect() {
        transport->connect();
        waitUntil([this] { return !peer->received.empty(); });
    }

    bool wasSent(const QString &fragment) const {
        return std::any_of(peer->received.begin(), peer->received.end(),
                           [&](const QString &text) { return text.contains(fragment); });
    }

    // Gives the position of the first text containing the fragment, or -1 if there is none. Wait
    // for the fragment before using the result as an index.
    qsizetype indexOfSent(const QString &fragment) const {
        for (std::size_t i = 0; i < peer->received.size(); ++i) {
            if (peer->received[i].contains(fragment))
                return static_cast<qsizetype>(i);
        }
        return -1;
    }

    // Members are destroyed in reverse order, so the transport goes before the peer and the
    // directory it was given.
    QTemporaryDir directory;
    std::shared_ptr<ScriptedPeer> peer;
    std::unique_ptr<Transport> transport;
};

TEST_F(TransportTest, OpensTheStreamOnceConnected) {
    transport->setStreamHeader(QStringLiteral("<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' to='example.org' version='1.0'/>"));
    connect();
    // The header must be the very first text written, before any stanza.
    EXPECT_EQ(peer->received.front(), transport->streamHeader());
    EXPECT_EQ(peer->settings.host, u"example.org");
    // The address names no port, so the default of 443 applies.
    EXPECT_EQ(peer->settings.port, 443);
    EXPECT_EQ(peer->settings.transportMode, 4u);
    EXPECT_EQ(peer->settings.webSocketPath, u"/xmpp-websocket");
}

// A port in the address reaches the native side; TLS still checks the host alone.
TEST(TransportAddressTest, APortGoesToTheConnectionAndNotToTheVerifiedName) {
    QTemporaryDir directory;
    auto peer = std::make_shared<ScriptedPeer>();
    Transport transport(QStringLiteral("example.org:5443"), JabberID(QStringLiteral("me@example.org/desk")),
                        directory.path(), peer->factory());
    transport.connect();
    waitUntil([&] { return peer->connected; });
    // The address example.org:5443 is split: the port goes to its own setting, and the host is
    // left without it.
    EXPECT_EQ(peer->settings.host, u"example.org");
    EXPECT_EQ(peer->settings.port, 5443);
    EXPECT_EQ(peer->settings.serviceDomain, u"example.org");
    EXPECT_EQ(transport.connection().host(), u"example.org");
}

TEST(TransportAddressTest, AnUnusableAddressIsRefusedBeforeAnyConnection) {
    QTemporaryDir directory;
    auto peer = std::make_shared<ScriptedPeer>();
    // 70000 is above 65535, the highest TCP port. The constructor itself throws, so there is no
    // transport to connect and the peer receives nothing.
    EXPECT_THROW(Transport(QStringLiteral("example.org:70000"), JabberID(QStringLiteral("me@example.org/desk")),
                           directory.path(), peer->factory()),
                 ServerAddressException);
    EXPECT_TRUE(peer->received.empty());
}

TEST_F(TransportTest, HoldsStanzasUntilTheSessionStartsButLetsIqsThrough) {
    connect();
    transport->send(chat(QStringLiteral("first")));
    transport->send(chat(QStringLiteral("second")));
    auto iq = std::make_shared<IQ>(true);
    iq->type = QStringLiteral("get");
    transport->send(iq);
    // The IQ was sent last, so its arrival shows that it passed the two messages. Checking for
    // their absence without this wait would prove nothing, as the writes might simply not have
    // happened yet.
    waitUntil([&] { return wasSent(QStringLiteral("<iq")); });
    EXPECT_FALSE(wasSent(QStringLiteral("first")));
    EXPECT_EQ(transport->preSessionQueueSize(), 2u);

    // Starting the session releases the queue, in the order in which the messages were sent.
    transport->emit(QStringLiteral("startSession"));
    waitUntil([&] { return wasSent(QStringLiteral("second")); });
    EXPECT_LT(indexOfSent(QStringLiteral("first")), indexOfSent(QStringLiteral("second")));
    // The message was built without a namespace; the one for the client stream is added when it is
    // written.
    EXPECT_TRUE(peer->received[indexOfSent(QStringLiteral("first"))].startsWith(u"<message xmlns='jabber:client'"));
    EXPECT_EQ(transport->preSessionQueueSize(), 0u);
}

TEST_F(TransportTest, DropsStanzasBeyondThePreSessionCapacity) {
    std::vector<std::string> lines;
    // The lines vector is declared before the log, so it outlives the object that writes into it.
    // Each view is copied into a string, since it need not stay valid after the call.
    Log log([&](std::string_view line) { lines.emplace_back(line); });
    // The bounds are inclusive, which makes 1001 messages, one more than the queue holds. No
    // connection is opened, so nothing drains the queue meanwhile.
    for (int i = 0; i <= 1000; ++i)
        transport->send(chat(QString::number(i)));
    EXPECT_EQ(transport->preSessionQueueSize(), 1000u);
    EXPECT_EQ(transport->metrics().queueOverflows(), 1u);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.find("Queue full (1000 >= 1000), dropping packet") != std::string::npos;
    }));
}

TEST_F(TransportTest, SendAwaitReturnsTheAnswerOrNothingAfterItsTimeOut) {
    connect();
    // The reply is set up before the request is sent, and the peer gives it only to a text that
    // starts with enable.
    peer->onReceive = [this](const QString &text) {
        if (text.startsWith(u"<enable"))
            peer->push(QStringLiteral("<enabled xmlns='urn:xmpp:sm:3' id='stream-1' resume='true'/>"));
    };
    const PacketPtr answer = runTask(transport->sendAwait(QStringLiteral("Enable"), std::make_shared<SMEnable>(),
                                                          QStringLiteral("sm:enabled"), 5));
    ASSERT_TRUE(answer);
    // The cast is to a reference, so an answer of another type throws instead of giving null.
    EXPECT_EQ(dynamic_cast<const SMEnabled &>(*answer).id, u"stream-1");
    // An answer must also cancel the time-out kept under the same name, or it would fire later on
    // a request that is already done.
    EXPECT_FALSE(transport->isScheduled(QStringLiteral("Enable")));

    peer->onReceive = {};
    const PacketPtr none = runTask(transport->sendAwait(QStringLiteral("Unanswered"), std::make_shared<SMEnable>(),
                                                        QStringLiteral("sm:enabled"), 1));
    // A time-out gives a null packet and no exception, so callers have to check the result.
    EXPECT_FALSE(none);
    const auto names = Router::instance().handlerNames();
    // The handler must be gone after the time-out, because the name is used again below.
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("Unanswered")), 0);

    // A second wait under the same name has a time-out of its own.
    const PacketPtr again = runTask(transport->sendAwait(QStringLiteral("Unanswered"), std::make_shared<SMEnable>(),
                                                         QStringLiteral("sm:enabled"), 1));
    EXPECT_FALSE(again);
}

TEST_F(TransportTest, LosingTheConnectionFailsOpenRequests) {
    connect();
    auto waiting = transport->sendAwait(QStringLiteral("Pending"), std::make_shared<SMEnable>(),
                                        QStringLiteral("sm:enabled"), 30);
    // The request itself would wait 30 seconds, so a failure right after this change of state
    // comes from the lost connection. Here the task throws, whereas a plain time-out returns null.
    peer->pushState(0);
    try {
        runTask(std::move(waiting));
        FAIL() << "expected the request to fail";
    } catch (const StanzaException &error) {
        EXPECT_EQ(error.condition(), u"remote-server-timeout");
        EXPECT_EQ(error.type(), u"cancel");
    }
    EXPECT_FALSE(transport->sessionStarted());
    // The dead link is let go: a later connect has nothing left to end.
    EXPECT_FALSE(transport->connection().hasNative());
}

TEST_F(TransportTest, ReadsElementsWithoutNamespaceAsTheirStreamDefaults) {
    std::vector<PacketPtr> routed;
    Handler handler(QStringLiteral("Test Capture"), [&](const PacketPtr &packet) { routed.push_back(packet); });
    handler.packet(QStringLiteral("message")).packet(QStringLiteral("stream:features"));
    handler.owner(transport.get());
    // Registered before connecting, so that nothing the peer pushes can arrive without a handler.
    Router::instance().addHandler(handler);
    connect();

    // Both elements come in one push and must be routed separately. The message has no namespace,
    // and the features element declares only its prefix, so the reader has to supply the defaults
    // of the stream.
    peer->push(QStringLiteral("<message from='peer@example.org/x' type='chat'><body>hi</body></message>"
                              "<stream:features xmlns:stream='http://etherx.jabber.org/streams'>"
                              "<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/><sm xmlns='urn:xmpp:sm:3'/>"
                              "</stream:features>"));
    waitUntil([&] { return routed.size() == 2; });
    // Removed before the assertions: a failed one returns from the test, and the handler would
    // stay in the shared Router with a reference to the local vector.
    Router::instance().removeHandler(QStringLiteral("Test Capture"));

    const auto *message = dynamic_cast<const Message *>(routed[0].get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->body, u"hi");
    const auto *features = dynamic_cast<const StreamFeatures *>(routed[1].get());
    ASSERT_NE(features, nullptr);
    EXPECT_TRUE(features->streamManagement);
    EXPECT_TRUE(features->bind.has_value());
}

TEST_F(TransportTest, TheStanzaLogWritesNoSecretKeyEitherWay) {
    std::vector<std::string> lines;
    Log log([&](std::string_view line) { lines.emplace_back(line); });
    const auto logged = [&](const char *fragment) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) { return line.find(fragment) != std::string::npos; });
    };
    connect();
    // The first placeholder is the element name, used in both the start and end tag, and the
    // second is the key text. One template thus serves both the publish request and the items
    // answer.
    const QString items = QStringLiteral("<pubsub xmlns='http://jabber.org/protocol/pubsub'>"
                                         "<%1 node='urn:xmpp:openpgp:secret-keys:0'><item id='current'>"
                                         "<secret-keys xmlns='urn:xmpp:openpgp:0'>%2</secret-keys></item></%1></pubsub>");
    // Goes straight to the connection, so the queue that holds stanzas before the session starts
    // is not involved.
    transport->connection().send(QStringLiteral("<iq type='set' id='p1'>%1</iq>").arg(items.arg(QStringLiteral("publish"), QStringLiteral("U0VOVEtFWQ=="))));
    peer->push(QStringLiteral("<iq type='result' id='f1'>%1</iq>").arg(items.arg(QStringLiteral("items"), QStringLiteral("UkVDRUlWRURLRVk="))));
    // Waiting for the log line of the received IQ, and checking the one for the sent IQ, shows
    // that both were logged. Only then does the absence of the keys mean anything.
    waitUntil([&] { return logged("RECEIVED: <iq"); });
    EXPECT_TRUE(logged("[STANZA_TX] connection.send"));
    EXPECT_FALSE(logged("U0VOVEtFWQ=="));
    EXPECT_FALSE(logged("UkVDRUlWRURLRVk="));
    // Only the content of the item is replaced; the node and the item id remain readable in the
    // log.
    EXPECT_TRUE(logged("<items node=\"urn:xmpp:openpgp:secret-keys:0\"><item id=\"current\">(secret key not logged)</item>"));
}

TEST_F(TransportTest, MalformedXmlEndsTheStreamWithAFailure) {
    std::vector<TransportState> states;
    int failures = 0;
    // State events carry their value in a std::any, and the cast throws if it holds any other
    // type.
    transport->addEventHandler(QStringLiteral("state"), [&](const std::any &data) {
        states.push_back(std::any_cast<TransportState>(data));
    });
    transport->addEventHandler(QStringLiteral("connectionFailure"), [&](const std::any &) { ++failures; });
    connect();
    // The body element is still open when message is closed, which makes the text malformed.
    peer->push(QStringLiteral("<message><body>broken</message>"));
    waitUntil([&] { return failures == 1; });
    // Checked after the failure event, so the transport must have reported disconnected as its
    // last state. The link to the peer has to be closed as well, not just the state changed.
    EXPECT_EQ(states.back(), TransportState::disconnected);
    EXPECT_FALSE(peer->connected);

}

} // namespace
} // namespace vexal
