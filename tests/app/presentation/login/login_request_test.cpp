/*
 * Checks the rule that turns the typed login fields into a request, or into nothing when signing
 * in cannot start. The function takes the fields, a busy flag and the server address, and keeps no
 * state between calls. A bare user name is completed with the server's host, while a full address
 * passes through; the server address itself goes along unchanged as the host to connect to.
 */
#include "presentation/login/login_request.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

const QString kDomain = QStringLiteral("ostrel.chat");

struct SubmitCase {
    const char *what;
    LoginFields fields;
    bool busy;
    std::optional<LoginRequest> expected;
};

LoginRequest request(const char *address, const char *password,
                     std::optional<QString> code = std::nullopt) {
    return {QString::fromUtf8(address), QString::fromUtf8(password), kDomain, std::move(code)};
}

TEST(LoginRequest, FollowsTheSubmitRules) {
    // The fields are user name, password, the restore box and the recovery code; cases that give
    // two values leave the box unticked and the code empty. User name and code are trimmed, but
    // blanks in a password count, so three spaces are a password while three spaces as a name are
    // nothing. A code matters just when the box is ticked, and a blank one then becomes no code
    // rather than a refusal.
    const std::vector<SubmitCase> cases = {
        {"a bare name gets the service domain",
         {QStringLiteral("alice"), QStringLiteral("secret")}, false,
         request("alice@ostrel.chat", "secret")},
        {"an address is used as typed, trimmed",
         {QStringLiteral("  bob@example.org \t"), QStringLiteral("pw")}, false,
         request("bob@example.org", "pw")},
        {"a bare name is trimmed before completion",
         {QStringLiteral(" carol\n"), QStringLiteral("pw")}, false,
         request("carol@ostrel.chat", "pw")},
        {"the password is not trimmed",
         {QStringLiteral("alice"), QStringLiteral(" pass word ")}, false,
         request("alice@ostrel.chat", " pass word ")},
        {"blanks only make a password",
         {QStringLiteral("alice"), QStringLiteral("   ")}, false,
         request("alice@ostrel.chat", "   ")},
        {"an empty password does nothing", {QStringLiteral("alice"), QString()}, false,
         std::nullopt},
        {"an empty user name does nothing", {QString(), QStringLiteral("pw")}, false,
         std::nullopt},
        {"a blank user name does nothing", {QStringLiteral("   "), QStringLiteral("pw")}, false,
         std::nullopt},
        {"nothing while busy", {QStringLiteral("alice"), QStringLiteral("pw")}, true,
         std::nullopt},
        {"the code, trimmed, when restoring",
         {QStringLiteral("alice"), QStringLiteral("pw"), true, QStringLiteral("  ABCD-1234 ")},
         false, request("alice@ostrel.chat", "pw", QStringLiteral("ABCD-1234"))},
        {"restoring with an empty code passes none",
         {QStringLiteral("alice"), QStringLiteral("pw"), true, QString()}, false,
         request("alice@ostrel.chat", "pw")},
        {"restoring with a blank code passes none",
         {QStringLiteral("alice"), QStringLiteral("pw"), true, QStringLiteral("  ")}, false,
         request("alice@ostrel.chat", "pw")},
        {"a code typed with the box unticked is not passed",
         {QStringLiteral("alice"), QStringLiteral("pw"), false, QStringLiteral("ABCD")}, false,
         request("alice@ostrel.chat", "pw")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loginRequest(c.fields, c.busy, kDomain), c.expected);
    }
}

struct AddressCase {
    const char *serverAddress;
    const char *address;
};

// The host is passed on with its port; the JID takes the host alone.
TEST(LoginRequest, CompletesABareNameWithTheHostWithoutPort) {
    // A readable port is cut from the address part, and the brackets of an IPv6 host stay. 99999
    // is above 65535, the highest port, so the text is not split and the whole of it follows the
    // "@".
    const std::vector<AddressCase> cases = {
        {"localhost:5443", "alice@localhost"},
        {"ostrel.chat:443", "alice@ostrel.chat"},
        {"[::1]:5443", "alice@[::1]"},
        // Unreadable: passed on as it is, and signing in refuses it.
        {"localhost:99999", "alice@localhost:99999"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.serverAddress);
        const QString server = QString::fromUtf8(c.serverAddress);
        const auto request = loginRequest({QStringLiteral("alice"), QStringLiteral("pw")}, false, server);
        // Stops before the result is dereferenced, as an empty optional has no address to compare.
        ASSERT_TRUE(request);
        EXPECT_EQ(request->address, QString::fromUtf8(c.address));
        // The port has to survive here, or the connection would go to the default one.
        EXPECT_EQ(request->host, server);
    }
    // A name that already has a domain is left alone, so the server's host does not replace
    // example.org.
    const auto typed = loginRequest({QStringLiteral("bob@example.org"), QStringLiteral("pw")}, false,
                                    QStringLiteral("localhost:5443"));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->address, QStringLiteral("bob@example.org"));
}

} // namespace
} // namespace ostrel
