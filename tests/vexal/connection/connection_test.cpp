/*
 * Follows a Connection through start, restart, failure, hang-up, abort and send against one
 * scripted peer, and checks the preview text made from stanzas. The fixture gathers states, errors
 * and the number of stream starts through the three callbacks handed to the connection, and the
 * tests compare these lists with the expected order. A test scripts the peer before it calls
 * start(), because the connect result is taken during that call.
 */
#include "vexal/connection/connection.h"

#include "run_task.h"
#include "scripted_native_link.h"

#include "vexal/vexal_internal_exception.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

using ostrel::testing::runTask;
using ostrel::testing::ScriptedPeer;

class ConnectionTest : public ::testing::Test {
protected:
    // No port and no endpoint lookup are set, so these tests deal with the configured host alone.
    // The callbacks capture the fixture, which must outlive the connection.
    std::unique_ptr<Connection> makeConnection() {
        ConnectionConfiguration configuration;
        configuration.host = QStringLiteral("example.org");
        configuration.createNativeTransport = [factory = peer->factory()](const NativeLinkSettings &settings) {
            return factory(settings, [](NativeTransportEvent) {});
        };
        return std::make_unique<Connection>(
            configuration, [this](TransportState state) { states.push_back(state); },
            [this]() -> QCoro::Task<void> {
                // A counter instead of a flag, so that a restart can be seen to run the start of
                // stream a second time.
                ++starts;
                co_return;
            },
            [this](std::exception_ptr error) { errors.push_back(error); });
    }

    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>();
    std::vector<TransportState> states;
    std::vector<std::exception_ptr> errors;
    int starts = 0;
};

TEST_F(ConnectionTest, ReportsConnectingThenConnectedAndRunsTheStartOfStream) {
    auto connection = makeConnection();
    runTask(connection->start());
    EXPECT_EQ(states, (std::vector{TransportState::connecting, TransportState::connected}));
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(peer->connected);
    EXPECT_EQ(connection->serviceName(), u"example.org");
}

TEST_F(ConnectionTest, StartingAgainWhileUpReportsTheOldLinkDisconnectedFirst) {
    auto connection = makeConnection();
    runTask(connection->start());
    runTask(connection->start());
    // The old link's disconnected comes before the new connecting, so a listener does not see a
    // second attempt begin while the first link still counts as up.
    EXPECT_EQ(states, (std::vector{TransportState::connecting, TransportState::connected, TransportState::disconnected,
                                   TransportState::connecting, TransportState::connected}));
    EXPECT_EQ(starts, 2);
}

TEST_F(ConnectionTest, AFailedNativeConnectNamesItsCode) {
    // The peer has no error text yet, so the message must be built from the code.
    peer->connectResult = 7;
    auto connection = makeConnection();
    runTask(connection->start());
    ASSERT_EQ(errors.size(), 1u);
    try {
        std::rethrow_exception(errors.front());
    } catch (const VexalInternalException &error) {
        EXPECT_EQ(error.message(), u"Native transport connect failed with code 7");
    }
    EXPECT_EQ(states.back(), TransportState::connectionFailure);
    EXPECT_FALSE(connection->hasNative());

    // The connect result is still 7, so only the text differs from the first attempt: where the
    // link offers a text, it takes the place of the message with the code.
    peer->lastError = QStringLiteral("certificate verify failed");
    // Without this, front() below would still give the error of the first attempt.
    errors.clear();
    runTask(connection->start());
    try {
        std::rethrow_exception(errors.front());
    } catch (const VexalInternalException &error) {
        EXPECT_EQ(error.message(), u"certificate verify failed");
    }
}

TEST_F(ConnectionTest, HangUpWithoutConsumingIsKilledAtOnce) {
    auto connection = makeConnection();
    runTask(connection->start());
    bool consumed = false;
    // With false as first argument the drain callback must not run, and the final state is killed
    // instead of disconnected.
    runTask(connection->hangup(false, [&]() -> QCoro::Task<void> {
        consumed = true;
        co_return;
    }));
    EXPECT_FALSE(consumed);
    EXPECT_EQ(states.back(), TransportState::killed);
    EXPECT_FALSE(peer->connected);
}

TEST_F(ConnectionTest, HangUpWithConsumingDrainsFirstThenReportsDisconnected) {
    auto connection = makeConnection();
    runTask(connection->start());
    bool consumed = false;
    runTask(connection->hangup(true, [&]() -> QCoro::Task<void> {
        consumed = true;
        // A failing drain must not stop the hang-up: disconnected is still expected as the last
        // state.
        throw std::runtime_error("queue did not drain");
        // Never reached, but it makes the lambda a coroutine. Without it the lambda would throw at
        // the call itself instead of when the task is awaited.
        co_return;
    }));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(states.back(), TransportState::disconnected);
}

TEST_F(ConnectionTest, AbortWithoutNativeReportsNoStateButRunsItsCallback) {
    auto connection = makeConnection();
    bool called = false;
    // The connection was never started, so there is no link to abort. The callback must still run,
    // and before abort returns, since the flag is checked right after; a caller waiting for it
    // would otherwise hang.
    connection->abort([&] { called = true; });
    EXPECT_TRUE(called);
    EXPECT_TRUE(states.empty());
}

TEST_F(ConnectionTest, SendingWithoutNativeIsDropped) {
    auto connection = makeConnection();
    connection->send(QStringLiteral("<presence/>"));
    EXPECT_TRUE(peer->received.empty());
}

TEST(ConnectionPreviewTest, CutsLongTextsAndHidesCredentials) {
    // The limit is 200 characters: 250 become the first 200 plus three dots, while a text of
    // exactly 200 stays whole.
    const QString longText(250, u'x');
    EXPECT_EQ(Connection::sendPreview(longText), QString(200, u'x') + QStringLiteral("..."));
    EXPECT_EQ(Connection::sendPreview(QString(200, u'y')), QString(200, u'y'));
    EXPECT_EQ(Connection::sendPreview(QStringLiteral("<auth xmlns='urn:ietf:params:xml:ns:xmpp-sasl' mechanism='PLAIN'>AGEAYg==</auth>")),
              QString());
    EXPECT_EQ(Connection::sendPreview(QStringLiteral("<response xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>Yz1i</response>")),
              QString());
    // The element name must match as a whole. This one also begins with "<auth" but carries no
    // credentials, so it is shown.
    EXPECT_EQ(Connection::sendPreview(QStringLiteral("<authority/>")), QStringLiteral("<authority/>"));
}

TEST(ConnectionPreviewTest, ShowsTheSecretKeyNodeWithoutItsItem) {
    const QString preview = Connection::sendPreview(
        QStringLiteral("<iq type='set' id='p1'><pubsub xmlns='http://jabber.org/protocol/pubsub'>"
                       "<publish node='urn:xmpp:openpgp:secret-keys:0'><item id='current'>"
                       "<secret-keys xmlns='urn:xmpp:openpgp:0'>QUJDREVGR0g=</secret-keys></item></publish></pubsub></iq>"));
    EXPECT_FALSE(preview.contains(u"QUJDREVGR0g="));
    // The input has single quotes and the preview double ones, so this stanza is written out anew
    // and not merely cut. The node and the item id stay readable, and only the item's content
    // gives way to the note.
    EXPECT_TRUE(preview.contains(u"node=\"urn:xmpp:openpgp:secret-keys:0\""));
    EXPECT_TRUE(preview.contains(u"<item id=\"current\">(secret key not logged)</item>"));
}

} // namespace
} // namespace vexal
