/*
 * Checks the closing element of an inbox query: its three counters and the optional result set
 * page. Text is parsed and given to InboxFin::fromXml, then compared by member and as written
 * text. The root is accepted in the legacy namespace as well, and output uses the current one.
 */
#include "vexal/plugins/inbox/inbox_fin.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(InboxFin, RoundTripsTheCountersAndThePage) {
    // The children stand in the order the writer uses, with the page before the counters, because
    // the final comparison is on exact text.
    const QString text = R"(<fin xmlns="urn:xmpp:inbox:1">)"
                         R"(<set xmlns="http://jabber.org/protocol/rsm"><max>0</max><last>1589903442</last></set>)"
                         R"(<active-conversations>3</active-conversations><count>5</count>)"
                         R"(<unread-messages>12</unread-messages></fin>)";
    const InboxFin fin = InboxFin::fromXml(XmlDocument::parse(text));
    EXPECT_EQ(fin.activeConversations, 3);
    EXPECT_EQ(fin.count, 5);
    EXPECT_EQ(fin.unreadMessages, 12);
    ASSERT_TRUE(fin.set.has_value());
    EXPECT_EQ(fin.set->last, "1589903442");
    EXPECT_EQ(fin.toXmlString(), text);
}

TEST(InboxFin, WritesZeroForMissingCounters) {
    const InboxFin fin = InboxFin::fromXml(XmlDocument::parse(R"(<fin xmlns="erlang-solutions.com:xmpp:inbox:0"/>)"));
    EXPECT_FALSE(fin.set.has_value());
    // The counters are written even when the input had none, whereas a missing page is left out.
    EXPECT_EQ(fin.toXmlString(), R"(<fin xmlns="urn:xmpp:inbox:1"><active-conversations>0</active-conversations>)"
                                 R"(<count>0</count><unread-messages>0</unread-messages></fin>)");
}

TEST(InboxFin, MatchesCountersByQualifiedName) {
    // Both elements have the same namespace and local name and differ in the prefix alone. The
    // unprefixed one supplies the count, so 9 is passed over.
    const InboxFin fin = InboxFin::fromXml(XmlDocument::parse(
        R"(<fin xmlns="urn:xmpp:inbox:1" xmlns:i="urn:xmpp:inbox:1"><i:count>9</i:count><count>4</count></fin>)"));
    EXPECT_EQ(fin.count, 4);
}

TEST(InboxFin, RejectsACounterThatIsNotDecimal) {
    for (const char *counter : {"active-conversations", "count", "unread-messages"}) {
        SCOPED_TRACE(counter);
        // One arg call fills both places of %1, the opening and the closing tag. The value 3.5 is
        // refused, not rounded or cut to 3.
        EXPECT_THROW(InboxFin::fromXml(XmlDocument::parse(
                         QStringLiteral(R"(<fin xmlns="urn:xmpp:inbox:1"><%1>3.5</%1></fin>)").arg(counter))),
                     InvalidNumberError);
    }
}

} // namespace
