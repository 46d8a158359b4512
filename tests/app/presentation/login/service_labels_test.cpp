/*
 * Pins the two texts derived from the service domain on the login page: the wordmark's ending and
 * the websocket address.
 */
#include "presentation/login/service_labels.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

struct SuffixCase {
    const char *domain;
    const char *suffix;
};

TEST(WordmarkSuffix, IsTheDomainAfterTheProductName) {
    // The product name is matched at the start without regard to case, but the ending keeps its
    // own spelling, so "Ostrel.Chat" gives ".Chat".
    const std::vector<SuffixCase> cases = {
        {"ostrel.chat", ".chat"},
        {"Ostrel.Chat", ".Chat"},
        {"ostrel.example.org", ".example.org"},
        {"ostrel", ""},
        // A domain of another name adds nothing to the wordmark.
        {"example.org", ""},
        {"xmpp.ostrel.chat", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(wordmarkSuffix(QStringLiteral("Ostrel"), QString::fromUtf8(c.domain)),
                  QString::fromUtf8(c.suffix));
    }
}

TEST(WebsocketEndpoint, ShowsAPortOnlyWhenOneIsGiven) {
    // Here the second field holds the whole address. Port 443 is the default of wss and is left
    // out; a bare IPv6 host gains the brackets a URL needs.
    const std::vector<SuffixCase> cases = {
        {"ostrel.chat", "wss://ostrel.chat/xmpp-websocket"},
        {"ostrel.chat:443", "wss://ostrel.chat/xmpp-websocket"},
        {"localhost:5443", "wss://localhost:5443/xmpp-websocket"},
        {"[::1]:5443", "wss://[::1]:5443/xmpp-websocket"},
        {"::1", "wss://[::1]/xmpp-websocket"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.domain);
        EXPECT_EQ(websocketEndpoint(QString::fromUtf8(c.domain)), QString::fromUtf8(c.suffix));
    }
}

} // namespace
} // namespace ostrel
