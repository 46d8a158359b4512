/*
 * Checks that a list of discovery items survives reading and writing, that foreign children are
 * passed over and that empty attributes are not written. Literals go through parseXml and
 * DiscoItems::fromXml, and the results are compared as members, as canonical XML or as exact text.
 */
#include "vexal/plugins/disco/disco_items.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::DiscoItem;
using vexal::DiscoItems;
using vexal::testing::canonicalXml;
using vexal::testing::parseXml;

namespace {

constexpr char16_t kServerItems[] = uR"(
<query xmlns="http://jabber.org/protocol/disco#items" node="services">
  <item jid="upload.ostrel.chat" name="HTTP File Upload"/>
  <item jid="pubsub.ostrel.chat" node="princely_musings" name="Princely Musings"/>
  <item jid="conference.ostrel.chat"/>
</query>)";

TEST(DiscoItems, RoundTripsAServerList) {
    const DiscoItems list = DiscoItems::fromXml(parseXml(kServerItems));

    EXPECT_EQ(list.node, "services");
    // Members are in the order jid, node, name. An attribute missing from the XML has to come back
    // as nullopt, not as an empty string.
    EXPECT_EQ(list.items, (std::vector<DiscoItem>{{"upload.ostrel.chat", std::nullopt, "HTTP File Upload"},
                                                  {"pubsub.ostrel.chat", "princely_musings", "Princely Musings"},
                                                  {"conference.ostrel.chat", std::nullopt, std::nullopt}}));
    EXPECT_EQ(canonicalXml(list.toXml()), canonicalXml(kServerItems));
}

TEST(DiscoItems, SkipsChildrenThatAreNotItems) {
    const DiscoItems list = DiscoItems::fromXml(parseXml(uR"(
<query xmlns="http://jabber.org/protocol/disco#items">
  <set xmlns="http://jabber.org/protocol/rsm"><count>1</count></set>
  <item jid="conference.ostrel.chat"/>
</query>)"));

    // The result set element is skipped without an error, so the one item after it is still read.
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_FALSE(list.node.has_value());
}

TEST(DiscoItems, WritesABareRequestWithoutEmptyAttributes) {
    DiscoItems request;
    // Empty strings are set on purpose in the query and in the item: the node and name attributes
    // must be left out of both, and just the jid remains.
    request.node = "";
    request.items.push_back(DiscoItem{"room@conference.ostrel.chat", "", ""});

    EXPECT_EQ(request.name(), "disco#items");
    EXPECT_EQ(request.toXmlString().toStdString(),
              "<query xmlns=\"http://jabber.org/protocol/disco#items\">"
              "<item jid=\"room@conference.ostrel.chat\"/></query>");
}

} // namespace
