/*
 * Feeds host-meta documents in JSON and XML to HostMeta and checks which WebSocket endpoint, if
 * any, comes out, then checks how a single URL is split. Each case passes through one parser, and
 * the endpoint found is turned back into a URL for comparison. The cases expect a link that cannot
 * be used, or a document that cannot be parsed, to give no endpoint instead of an exception.
 */
#include "vexal/connection/host_meta.h"

#include <gtest/gtest.h>

#include <string>

namespace vexal {
namespace {

// The json flag picks the parser; nothing is detected from the document, which lets one case hand
// JSON to the XML parser. An expected value of nullopt means that no endpoint may be found.
struct HostMetaCase {
    std::string name;
    bool json;
    QByteArray document;
    std::optional<QString> expected; // the endpoint's URL
};

class HostMetaCases : public ::testing::TestWithParam<HostMetaCase> {};

TEST_P(HostMetaCases, TakesOnlyASecureWebSocketLink) {
    const HostMeta meta = GetParam().json ? HostMeta::fromJson(GetParam().document) : HostMeta::fromXml(GetParam().document);
    // Both sides are optionals, so a missing endpoint compares equal to nullopt and is never
    // dereferenced. The URL is rebuilt from address and path, which is why a link without a path
    // is expected with a closing slash.
    EXPECT_EQ(meta.webSocket ? std::optional(meta.webSocket->url()) : std::nullopt, GetParam().expected);
}

// Leaves the XRD element open, so a document built on it has to add its own end tag; the malformed
// case leaves it out on purpose.
const QByteArray kXrdStart = "<?xml version='1.0' encoding='utf-8'?><XRD xmlns='http://docs.oasis-open.org/ns/xri/xrd-1.0'>";

// A link counts only with the websocket relation and a wss URL that has no credentials and a valid
// port; 70000 is above 65535. An unusable link does not end the search: the ws link is passed over
// and the wss link after it is taken, query included. A syntax error rejects the whole XML
// document, even when it follows a good link. Elements outside the XRD namespace do not count. The
// last argument names each test after its case, so the names must be unique and made of letters
// and digits.
INSTANTIATE_TEST_SUITE_P(
    Documents, HostMetaCases,
    ::testing::Values(
        HostMetaCase{"JsonWithBothLinks", true,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:xbosh", "href": "https://example.org/http-bind"},
                                   {"rel": "urn:xmpp:alt-connections:websocket", "href": "wss://xmpp.example.org:5443/ws"}]})",
                     QStringLiteral("wss://xmpp.example.org:5443/ws")},
        HostMetaCase{"XmlWithBothLinks", false,
                     kXrdStart + "<Link rel='urn:xmpp:alt-connections:xbosh' href='https://example.org/http-bind'/>"
                                 "<Link rel='urn:xmpp:alt-connections:websocket' href='wss://example.org/xmpp'/></XRD>",
                     QStringLiteral("wss://example.org/xmpp")},
        HostMetaCase{"JsonWithOnlyBosh", true,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:xbosh", "href": "https://example.org/http-bind"}]})",
                     std::nullopt},
        HostMetaCase{"XmlWithOnlyBosh", false,
                     kXrdStart + "<Link rel='urn:xmpp:alt-connections:xbosh' href='https://example.org/http-bind'/></XRD>",
                     std::nullopt},
        HostMetaCase{"PlainWebSocketRefusedForALaterSecureOne", true,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:websocket", "href": "ws://example.org/ws"},
                                   {"rel": "urn:xmpp:alt-connections:websocket", "href": "wss://example.org/ws?v=1"}]})",
                     QStringLiteral("wss://example.org/ws?v=1")},
        HostMetaCase{"PlainWebSocketOnly", false,
                     kXrdStart + "<Link rel='urn:xmpp:alt-connections:websocket' href='ws://example.org/ws'/></XRD>",
                     std::nullopt},
        HostMetaCase{"HttpsLinkAsWebSocket", true,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:websocket", "href": "https://example.org/ws"}]})",
                     std::nullopt},
        HostMetaCase{"CredentialsInTheLink", true,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:websocket", "href": "wss://me:pw@example.org/ws"}]})",
                     std::nullopt},
        HostMetaCase{"ABadPort", false,
                     kXrdStart + "<Link rel='urn:xmpp:alt-connections:websocket' href='wss://example.org:70000/ws'/></XRD>",
                     std::nullopt},
        HostMetaCase{"AnIpv6HostAndNoPath", true,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:websocket", "href": "wss://[::1]:5281"}]})",
                     QStringLiteral("wss://[::1]:5281/")},
        HostMetaCase{"MalformedJson", true, R"({"links": [{"rel": "urn:xmpp:alt-connections:websocket", "href": )",
                     std::nullopt},
        HostMetaCase{"JsonOfAnotherShape", true, R"({"links": {"rel": "urn:xmpp:alt-connections:websocket"}})",
                     std::nullopt},
        HostMetaCase{"MalformedXmlAfterTheLink", false,
                     kXrdStart + "<Link rel='urn:xmpp:alt-connections:websocket' href='wss://example.org/ws'/><Link>",
                     std::nullopt},
        HostMetaCase{"XmlOutsideTheXrdNamespace", false,
                     "<XRD><Link rel='urn:xmpp:alt-connections:websocket' href='wss://example.org/ws'/></XRD>", std::nullopt},
        HostMetaCase{"JsonGivenAsXml", false,
                     R"({"links": [{"rel": "urn:xmpp:alt-connections:websocket", "href": "wss://example.org/ws"}]})",
                     std::nullopt}),
    [](const ::testing::TestParamInfo<HostMetaCase> &info) { return info.param.name; });

TEST(WebSocketEndpointTest, SplitsALinkIntoAddressAndPath) {
    const auto endpoint = WebSocketEndpoint::fromUrl(u"wss://Chat.Example.org:5443/xmpp/ws");
    // Stops the test here if nothing was parsed, since the next checks dereference the endpoint.
    ASSERT_TRUE(endpoint);
    // The host is expected in lower case, so two spellings of one server compare as the same
    // address.
    EXPECT_EQ(endpoint->address, ServerAddress(QStringLiteral("chat.example.org"), 5443));
    EXPECT_EQ(endpoint->path, QStringLiteral("/xmpp/ws"));
    EXPECT_EQ(WebSocketEndpoint::fromUrl(u"wss://example.org/ws")->address.port(), 443);
    // A URL without a host gives no endpoint, and neither does one with another scheme than wss.
    EXPECT_FALSE(WebSocketEndpoint::fromUrl(u"wss:///ws"));
    EXPECT_FALSE(WebSocketEndpoint::fromUrl(u"file:///etc/passwd"));
}

} // namespace
} // namespace vexal
