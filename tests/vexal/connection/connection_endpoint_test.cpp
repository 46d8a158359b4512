/*
 * Runs a Connection against scripted native links to pin down when it moves from the configured
 * WebSocket endpoint to one found by lookup. The fixture records the links opened, the lookups
 * made, the states reported and the errors raised, while each test scripts the connect result per
 * endpoint before it calls start(). The tests expect a refused upgrade to cause a lookup, a named
 * endpoint that connects to be kept for later starts, and one that is refused to be dropped. The
 * callbacks read the fixture's fields when they run, so a test may change the script between two
 * starts.
 */
#include "vexal/connection/connection.h"

#include "run_task.h"
#include "scripted_native_link.h"

#include "vexal/vexal_internal_exception.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <map>

namespace vexal {
namespace {

using ostrel::testing::runTask;
using ostrel::testing::ScriptedPeer;

// Native results, as the transport library returns them.
constexpr int kConnectFailed = 3;
constexpr int kTlsFailed = 4;
constexpr int kUpgradeRefused = 5;
constexpr int kTimedOut = 6;

// A connection whose native links answer by endpoint, and whose host-meta
// lookup answers from a field.
class ConnectionEndpointTest : public ::testing::Test {
protected:
    std::unique_ptr<Connection> makeConnection() {
        ConnectionConfiguration configuration;
        configuration.host = QStringLiteral("example.org");
        configuration.port = 5443;
        // This key must match the strings in configured and alternative exactly: host example.org,
        // port 5443 and path /xmpp-websocket give example.org:5443/xmpp-websocket. A mismatch
        // would count as an endpoint without a script, which connects.
        configuration.createNativeTransport = [this, factory = peer->factory()](const NativeLinkSettings &settings) {
            const QString endpoint = settings.host + u':' + QString::number(settings.port) + settings.webSocketPath;
            links.push_back(endpoint);
            const auto result = results.find(endpoint);
            // An endpoint without an entry gets result 0 and connects, so tests script failures
            // alone. One peer serves every link of a test, so its result and error text are set
            // anew before each link is made; otherwise the first endpoint's failure would carry
            // over to the second.
            peer->connectResult = result == results.end() ? 0 : result->second;
            // Other failures carry no text, and the cases below then expect a message built from
            // the code, such as "Native transport connect failed with code 4".
            peer->lastError = peer->connectResult == kUpgradeRefused ? QStringLiteral("upgrade refused (HTTP 404)")
                                                                     : QString();
            return factory(settings, [](NativeTransportEvent) {});
        };
        configuration.findWebSocketEndpoint = [this](ServerAddress server) -> QCoro::Task<std::optional<WebSocketEndpoint>> {
            lookups.push_back(server.authority());
            // Runs once the lookup is recorded but before it answers, which lets a test act while
            // the attempt is still waiting. The answer is read from hostMeta after the hook
            // returns.
            if (lookupStarted)
                lookupStarted();
            co_return hostMeta;
        };
        // The callbacks capture the fixture, so the connection must not outlive it. The tests keep
        // it in a local variable, which is destroyed before the fixture.
        return std::make_unique<Connection>(
            configuration, [this](TransportState state) { states.push_back(state); },
            []() -> QCoro::Task<void> { co_return; }, [this](std::exception_ptr error) { errors.push_back(error); });
    }

    // An exception_ptr can be read only by rethrowing it. A missing index makes at() throw, and an
    // exception that is not a VexalException passes through, so both fail the calling test.
    QString errorText(std::size_t index) const {
        try {
            std::rethrow_exception(errors.at(index));
        } catch (const VexalException &error) {
            return error.message();
        }
    }

    const QString configured = QStringLiteral("example.org:5443/xmpp-websocket");
    // The port is spelled out because the link key always holds one, though the URL in hostMeta
    // leaves it to the wss default of 443.
    const QString alternative = QStringLiteral("chat.example.net:443/ws");
    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>();
    std::map<QString, int> results;
    std::optional<WebSocketEndpoint> hostMeta = WebSocketEndpoint::fromUrl(u"wss://chat.example.net/ws");
    std::function<void()> lookupStarted;
    std::vector<QString> links;
    std::vector<QString> lookups;
    std::vector<TransportState> states;
    std::vector<std::exception_ptr> errors;
};

TEST_F(ConnectionEndpointTest, ARefusedUpgradeIsRetriedOnceAtTheEndpointHostMetaNames) {
    results[configured] = kUpgradeRefused;
    auto connection = makeConnection();
    runTask(connection->start());
    EXPECT_EQ(links, (std::vector{configured, alternative}));
    EXPECT_EQ(lookups, std::vector{QStringLiteral("example.org:5443")});
    // The fallback belongs to the same attempt: connecting is reported once, and the refusal of
    // the first endpoint shows up neither as a state nor as an error.
    EXPECT_EQ(states, (std::vector{TransportState::connecting, TransportState::connected}));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(connection->host(), u"chat.example.net");
    EXPECT_TRUE(peer->connected);

    // A reconnect goes where the last sign-in went.
    links.clear();
    runTask(connection->start());
    EXPECT_EQ(links, std::vector{alternative});
    // The list of lookups was not cleared, so a count of 1 means that the second start asked
    // nothing.
    EXPECT_EQ(lookups.size(), 1u);
}

// One start that must fail: the scripted results, the URL the lookup answers with (nullopt for no
// answer), and the expected links, number of lookups and error text.
struct RefusalCase {
    std::string name;
    std::map<QString, int> results;
    std::optional<QString> hostMeta;
    std::vector<QString> links;
    std::size_t lookups;
    QString error;
};

// The base fixture derives from plain ::testing::Test, so the parameter access has to be mixed in
// here.
class RefusalCases : public ConnectionEndpointTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalCases, OnlyARefusedUpgradeAsksHostMetaAndNothingLoops) {
    results = GetParam().results;
    // fromUrl also gives no value for a URL it refuses, so a mistyped URL in a case would act like
    // a lookup that names nothing.
    hostMeta = GetParam().hostMeta ? WebSocketEndpoint::fromUrl(*GetParam().hostMeta) : std::nullopt;
    auto connection = makeConnection();
    runTask(connection->start());
    EXPECT_EQ(links, GetParam().links);
    EXPECT_EQ(lookups.size(), GetParam().lookups);
    // A single error is expected even where two endpoints were tried. This has to be an ASSERT,
    // since the next check reads the first entry.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errorText(0), GetParam().error);
    EXPECT_EQ(states.back(), TransportState::connectionFailure);
    EXPECT_FALSE(connection->hasNative());
}

// The case list is built outside any fixture object and cannot use its members. These copies must
// stay equal to configured and alternative, or the scripted results would not be found.
const QString kConfigured = QStringLiteral("example.org:5443/xmpp-websocket");
const QString kAlternative = QStringLiteral("chat.example.net:443/ws");

// The first four cases begin with a refused upgrade and so expect one lookup; the last three fail
// in another way and expect none, though the lookup would have named an endpoint. An answer equal
// to the refused endpoint is not tried again. When the named endpoint fails too, its own error is
// reported: a refusal followed by a TLS failure ends with code 4.
INSTANTIATE_TEST_SUITE_P(
    Failures, RefusalCases,
    ::testing::Values(
        RefusalCase{"HostMetaNamesNothing", {{kConfigured, kUpgradeRefused}}, std::nullopt, {kConfigured}, 1,
                    QStringLiteral("upgrade refused (HTTP 404)")},
        RefusalCase{"HostMetaNamesTheRefusedEndpoint",
                    {{kConfigured, kUpgradeRefused}},
                    QStringLiteral("wss://example.org:5443/xmpp-websocket"),
                    {kConfigured},
                    1,
                    QStringLiteral("upgrade refused (HTTP 404)")},
        RefusalCase{"TheNamedEndpointRefusesToo",
                    {{kConfigured, kUpgradeRefused}, {kAlternative, kUpgradeRefused}},
                    QStringLiteral("wss://chat.example.net/ws"),
                    {kConfigured, kAlternative},
                    1,
                    QStringLiteral("upgrade refused (HTTP 404)")},
        RefusalCase{"TheNamedEndpointFailsTls",
                    {{kConfigured, kUpgradeRefused}, {kAlternative, kTlsFailed}},
                    QStringLiteral("wss://chat.example.net/ws"),
                    {kConfigured, kAlternative},
                    1,
                    QStringLiteral("Native transport connect failed with code 4")},
        RefusalCase{"ATlsFailure", {{kConfigured, kTlsFailed}}, QStringLiteral("wss://chat.example.net/ws"),
                    {kConfigured}, 0, QStringLiteral("Native transport connect failed with code 4")},
        RefusalCase{"ANetworkFailure", {{kConfigured, kConnectFailed}}, QStringLiteral("wss://chat.example.net/ws"),
                    {kConfigured}, 0, QStringLiteral("Native transport connect failed with code 3")},
        RefusalCase{"ATimeout", {{kConfigured, kTimedOut}}, QStringLiteral("wss://chat.example.net/ws"),
                    {kConfigured}, 0, QStringLiteral("Native transport connect failed with code 6")}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.name; });

TEST_F(ConnectionEndpointTest, AnEndpointThatStopsWorkingIsForgottenForTheConfiguredOne) {
    results[configured] = kUpgradeRefused;
    auto connection = makeConnection();
    runTask(connection->start());
    // From here both endpoints refuse and the lookup has no answer, so the second start can
    // succeed nowhere.
    results[alternative] = kUpgradeRefused;
    hostMeta.reset();
    links.clear();
    runTask(connection->start());
    // The remembered endpoint is refused: host-meta is asked again, names nothing.
    EXPECT_EQ(links, std::vector{alternative});
    EXPECT_EQ(lookups.size(), 2u);
    // The configured endpoint works again while the alternative still refuses. Going straight to
    // the configured one shows that the failed second start dropped the remembered endpoint.
    results.erase(configured);
    links.clear();
    runTask(connection->start());
    EXPECT_EQ(links, std::vector{configured});
}

TEST_F(ConnectionEndpointTest, ANamedEndpointRefusedAtOnceIsNotRemembered) {
    results[configured] = kUpgradeRefused;
    results[alternative] = kUpgradeRefused;
    auto connection = makeConnection();
    runTask(connection->start());
    // With the script empty both endpoints would connect, so the single link recorded next shows
    // which one the connection chose by itself.
    results.clear();
    links.clear();
    runTask(connection->start());
    EXPECT_EQ(links, std::vector{configured});
}

TEST_F(ConnectionEndpointTest, AnAttemptCancelledDuringTheLookupConnectsNowhere) {
    results[configured] = kUpgradeRefused;
    auto connection = makeConnection();
    // The lookup still answers with a usable endpoint after the cancel, so the missing second link
    // can only come from the cancelled attempt. The hook runs inside start(), while the captured
    // local connection is alive.
    lookupStarted = [&] { connection->cancelConnectionAttempt(); };
    runTask(connection->start());
    EXPECT_EQ(links, std::vector{configured});
    EXPECT_FALSE(connection->hasNative());
}

} // namespace
} // namespace vexal
