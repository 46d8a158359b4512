/*
 * Compares the registration stanza built by registerIq with its exact text, so the attribute and
 * child order and the double quotes are part of what is checked.
 */
#include "data/network/push_registration.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

TEST(RegisterIq, WritesThePushRegistration) {
    EXPECT_EQ(registerIq(QStringLiteral("b2c3"), true, QStringLiteral("ab12cd")),
              QStringLiteral("<iq type=\"set\" id=\"b2c3\"><register xmlns=\"urn:ostrel:push:0\">"
                             "<token>ab12cd</token><platform>macos</platform><sandbox>true</sandbox>"
                             "</register></iq>"));
    // An empty token still yields a token element, and the flag is written out as false instead of
    // being left out.
    EXPECT_EQ(registerIq(QStringLiteral("x"), false, QString()),
              QStringLiteral("<iq type=\"set\" id=\"x\"><register xmlns=\"urn:ostrel:push:0\">"
                             "<token></token><platform>macos</platform><sandbox>false</sandbox>"
                             "</register></iq>"));
}

TEST(RegisterIq, EscapesWhatItInserts) {
    // Escaping depends on the place: a quote becomes &quot; inside the id attribute, but stays as
    // it is in the token's text, where only <, > and & are replaced.
    EXPECT_EQ(registerIq(QStringLiteral("a\"b&<c>"), false, QStringLiteral("t<&>\"")),
              QStringLiteral("<iq type=\"set\" id=\"a&quot;b&amp;&lt;c&gt;\"><register xmlns=\"urn:ostrel:push:0\">"
                             "<token>t&lt;&amp;&gt;\"</token><platform>macos</platform><sandbox>false</sandbox>"
                             "</register></iq>"));
}

} // namespace
} // namespace ostrel
