/*
 * Checks how ServerAddress reads what a user may type as a server: accepted texts are split into
 * host and port and built into a WebSocket URL, refused ones must throw with the right reason and
 * message. Two tables drive the parameterised tests, one for each outcome, and a last test fixes
 * the full wording of three messages.
 */
#include "vexal/connection/server_address.h"
#include "vexal/connection/server_address_exception.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

// The text as typed, then the host, port and URL expected from it. The host is held without
// brackets, the URL with them.
struct ReadCase {
    const char *text;
    const char *host;
    quint16 port;
    const char *url;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadCase. Without it a failing case would be printed as raw bytes instead of its text.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.text; }

class ServerAddressRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ServerAddressRead, SplitsHostAndPortAndBuildsTheEndpoint) {
    const auto &c = GetParam();
    // The literals are read as UTF-8 because one case has a host in Cyrillic letters.
    const ServerAddress address = ServerAddress::fromText(QString::fromUtf8(c.text));
    EXPECT_EQ(address.host(), QString::fromUtf8(c.host));
    EXPECT_EQ(address.port(), c.port);
    EXPECT_EQ(address.webSocketUrl(u"/xmpp-websocket"), QString::fromUtf8(c.url));
}

// The URL leaves out port 443 even when it was typed, so "localhost:443" and "localhost" give the
// same one. The ports 1 and 65535 are the ends of the accepted range. An IPv6 host gains brackets
// in the URL even when it was typed without them, since its colons would otherwise run into the
// port.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerAddressRead,
    ::testing::Values(
        // Without a port nothing changes.
        ReadCase{"ostrel.chat", "ostrel.chat", 443, "wss://ostrel.chat/xmpp-websocket"},
        ReadCase{"  localhost  ", "localhost", 443, "wss://localhost/xmpp-websocket"},
        ReadCase{"localhost:5443", "localhost", 5443, "wss://localhost:5443/xmpp-websocket"},
        ReadCase{"localhost:443", "localhost", 443, "wss://localhost/xmpp-websocket"},
        ReadCase{"chat.example:1", "chat.example", 1, "wss://chat.example:1/xmpp-websocket"},
        ReadCase{"chat.example:65535", "chat.example", 65535, "wss://chat.example:65535/xmpp-websocket"},
        ReadCase{"127.0.0.1:8443", "127.0.0.1", 8443, "wss://127.0.0.1:8443/xmpp-websocket"},
        ReadCase{"чат.example:5443", "чат.example", 5443, "wss://чат.example:5443/xmpp-websocket"},
        ReadCase{"[::1]", "::1", 443, "wss://[::1]/xmpp-websocket"},
        ReadCase{"[::1]:5443", "::1", 5443, "wss://[::1]:5443/xmpp-websocket"},
        ReadCase{"[2001:db8::7]:5281", "2001:db8::7", 5281, "wss://[2001:db8::7]:5281/xmpp-websocket"},
        // Without brackets the last group of an IPv6 address is never a port.
        ReadCase{"2001:db8::5443", "2001:db8::5443", 443, "wss://[2001:db8::5443]/xmpp-websocket"},
        ReadCase{"::1", "::1", 443, "wss://[::1]/xmpp-websocket"}));

struct BadCase {
    const char *text;
    ServerAddressException::Reason reason;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.text; }

class ServerAddressRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(ServerAddressRefused, NamesWhatIsWrong) {
    const auto &c = GetParam();
    try {
        ServerAddress::fromText(QString::fromUtf8(c.text));
        // Reached only when the text was accepted. An exception of another type is not caught
        // below and fails the test as well.
        FAIL() << "accepted";
    } catch (const ServerAddressException &error) {
        EXPECT_EQ(error.reason(), c.reason);
        // The message has to quote the text without its outer spaces, so the input is trimmed
        // before the comparison.
        EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.text).trimmed())) << error.message().toStdString();
    }
}

using Reason = ServerAddressException::Reason;

// A port is plain digits from 1 to 65535: a sign, a space, a hex prefix or a number too large for
// an integer is refused. Brackets may hold only an IPv6 address, so a name or an IPv4 address
// inside them is malformed. "2001:db8::zz" has several colons and is judged as an IPv6 address,
// not as a host with a bad port. Characters such as / @ # are refused in a host because they would
// change which part of the built URL is the host.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServerAddressRefused,
    ::testing::Values(BadCase{"", Reason::emptyHost}, BadCase{"   ", Reason::emptyHost},
                      BadCase{":5443", Reason::emptyHost}, BadCase{"[]:5443", Reason::emptyHost},
                      BadCase{"localhost:", Reason::invalidPort}, BadCase{"localhost:0", Reason::invalidPort},
                      BadCase{"localhost:65536", Reason::invalidPort}, BadCase{"localhost:99999999999", Reason::invalidPort},
                      BadCase{"localhost:-1", Reason::invalidPort}, BadCase{"localhost:+443", Reason::invalidPort},
                      BadCase{"localhost:44 3", Reason::invalidPort}, BadCase{"localhost:https", Reason::invalidPort},
                      BadCase{"localhost:0x1bb", Reason::invalidPort}, BadCase{"[::1]:", Reason::invalidPort},
                      BadCase{"[::1]:70000", Reason::invalidPort}, BadCase{"[::1", Reason::malformedBrackets},
                      BadCase{"::1]", Reason::malformedBrackets}, BadCase{"[::1]5443", Reason::malformedBrackets},
                      BadCase{"[localhost]:5443", Reason::malformedBrackets},
                      BadCase{"[127.0.0.1]", Reason::malformedBrackets},
                      BadCase{"[::1]:5443]", Reason::malformedBrackets}, BadCase{"2001:db8::zz", Reason::malformedBrackets},
                      BadCase{"evil.example/x", Reason::invalidHost}, BadCase{"me@evil.example", Reason::invalidHost},
                      BadCase{"local host", Reason::invalidHost}, BadCase{"evil.example#:443", Reason::invalidHost}));

TEST(ServerAddress, MessagesSayWhatToFix) {
    const auto message = [](const char *text) {
        try {
            ServerAddress::fromText(QString::fromUtf8(text));
        } catch (const ServerAddressException &error) {
            return error.message();
        }
        // Returned when nothing was thrown; it equals none of the expected messages, so an
        // accepted text fails the check.
        return QString();
    };
    // The whole sentence is compared, so a change of wording has to be made here too. The range it
    // names agrees with the refused ports 0 and 65536 above.
    EXPECT_EQ(message("localhost:99999"),
              QStringLiteral("The port in the server address \"localhost:99999\" must be a number from 1 to 65535."));
    EXPECT_EQ(message(":5443"), QStringLiteral("The server address \":5443\" has no host name."));
    EXPECT_EQ(message("[::1"),
              QStringLiteral("The server address \"[::1\" is not written as [IPv6 address] or [IPv6 address]:port."));
}

} // namespace
} // namespace vexal
