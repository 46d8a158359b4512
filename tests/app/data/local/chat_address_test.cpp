/*
 * Pins down the text rules for addresses, labels and store names, and the small state rules of
 * ChatMessage and ChatSession. All of it runs on plain values with no database, mostly as input
 * and expected output side by side. The address rules build on each other: a resource is cut off
 * before the part in front of the "@" is taken.
 */
#include "data/local/chat_address.h"
#include "domain/chat_message.h"
#include "domain/chat_session.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(ChatAddressTest, BareJidCutsAtTheFirstSlash) {
    EXPECT_EQ(bareJid(""), "");
    EXPECT_EQ(bareJid("alice@example.org/phone/more"), "alice@example.org");
    EXPECT_EQ(bareJid("alice@example.org"), "alice@example.org");
    // Neither spaces nor letter case are touched, so callers that need a normal form must make it
    // themselves.
    EXPECT_EQ(bareJid(" Alice@Example.org "), " Alice@Example.org ");
    EXPECT_EQ(bareJid("example.org/res"), "example.org");
}

TEST(ChatAddressTest, LocalpartOfBareAddress) {
    EXPECT_EQ(localpart(""), "");
    EXPECT_EQ(localpart("example.org/res"), "example.org");
    EXPECT_EQ(localpart("alice@example.org/res"), "alice");
    EXPECT_EQ(localpart("alice@example.org"), "alice");
    // The "@" of a resource is not the address's.
    EXPECT_EQ(localpart("example.org/a@b"), "example.org");
}

TEST(ChatAddressTest, DisplayLabelPrefersAPlainName) {
    struct Case {
        std::optional<QString> label;
        QString jid;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("  Alice  "), "alice@example.org", "Alice"},
        {QStringLiteral(" bob@other.org "), "alice@example.org", "bob"},
        {QStringLiteral("bob@other.org/desk"), "alice@example.org", "bob"},
        {QStringLiteral(" \t "), "alice@example.org/res", "alice"},
        {QStringLiteral(""), "alice@example.org", "alice"},
        {std::nullopt, "alice@example.org", "alice"},
        {std::nullopt, "", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(displayLabel(c.label, c.jid), c.expected) << c.label.value_or("<none>").toStdString();
}

TEST(ChatAddressTest, DbNameReplacesThenLowerCases) {
    EXPECT_EQ(dbNameForJid("Alice+Work@Example.ORG"), "ostrel_v2_alice_work_example.org");
    EXPECT_EQ(dbNameForJid("a-b_c.d@x.y/Res 1"), "ostrel_v2_a-b_c.d_x.y_res_1");
    // Nothing of the address can climb out of the data directory.
    EXPECT_EQ(dbNameForJid("../../etc/passwd"), "ostrel_v2_.._.._etc_passwd");
    // Four Cyrillic letters and the "@" become one underscore each; with the one that ends the
    // prefix, that makes six in a row.
    EXPECT_EQ(dbNameForJid(QString::fromUtf8("пётр@x.ru")), "ostrel_v2______x.ru");
}

TEST(ChatMessageTest, DeliveryStatusOnlyMovesForward) {
    struct Case {
        qint64 current;
        qint64 raise;
        bool raised;
        qint64 after;
    };
    // Status 1 and 2 can be reached only from below. Status 3 is neither entered this way from 0
    // or 2 nor left for 2, and the out-of-range values 4 and -1 change nothing. A refused raise
    // answers false and keeps the old value.
    const Case cases[] = {
        {0, 1, true, 1}, {0, 2, true, 2}, {1, 2, true, 2}, {2, 1, false, 2}, {1, 1, false, 1},
        {3, 2, false, 3}, {0, 3, false, 0}, {2, 3, false, 2}, {0, 4, false, 0}, {1, -1, false, 1},
    };
    for (const Case &c : cases) {
        ChatMessage message;
        message.deliveryStatus = c.current;
        EXPECT_EQ(message.raiseDeliveryStatus(c.raise), c.raised) << c.current << " -> " << c.raise;
        EXPECT_EQ(message.deliveryStatus, c.after) << c.current << " -> " << c.raise;
    }
}

TEST(ChatMessageTest, RetractHidesAndEmptiesTheMessage) {
    ChatMessage message;
    message.body = "oops";
    message.retract();
    EXPECT_TRUE(message.isRetracted);
    EXPECT_EQ(message.body, "");
}

TEST(ChatSessionTest, TextFormNamesThePeer) {
    ChatSession session;
    session.remoteJid = "bob@example.org";
    EXPECT_EQ(session.toString(), "ChatSession(bob@example.org)");
}

} // namespace
} // namespace ostrel
