/*
 * Checks the notification that lists published items, retractions and deleted nodes. The reader
 * sorts the children into three collections, with items and retractions grouped by node in the
 * order the nodes first appear. The writer emits deletes, then items, then retractions, so the
 * text can differ from what was read even when the content is the same. Each item is read by the
 * item type, and a failure there fails the whole event.
 */
#include "vexal/plugins/pubsub/pubsub_event.h"
#include "vexal/stanza/decimal.h"
#include "vexal/vexal_internal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::PubSubEvent;
using vexal::testing::parseXml;
using vexal::testing::xml;

namespace {

// The two nodes keep their order, and the two moods share one entry because they stand under the
// same node.
TEST(PubSubEvent, ReadsItemsPerNodeAndRoundTrips) {
    constexpr char16_t text[] = uR"(
        <event xmlns="http://jabber.org/protocol/pubsub#event">
          <items node="http://jabber.org/protocol/tune">
            <item id="bffe6584-0f9c-11dc-84ba-001143d5d5db">
              <tune xmlns="http://jabber.org/protocol/tune"><artist>Yes</artist><title>Heart of the Sunrise</title></tune>
            </item>
          </items>
          <items node="http://jabber.org/protocol/mood">
            <item id="a475804a-0f9c-11dc-98a8-001143d5d5db"><mood xmlns="http://jabber.org/protocol/mood"><sad/></mood></item>
            <item id="current"><mood xmlns="http://jabber.org/protocol/mood"><happy/></mood></item>
          </items>
        </event>)";
    const PubSubEvent event = PubSubEvent::fromXml(parseXml(text));

    ASSERT_EQ(event.items.size(), 2u);
    EXPECT_EQ(event.items[0].first, "http://jabber.org/protocol/tune");
    EXPECT_EQ(event.items[1].first, "http://jabber.org/protocol/mood");
    const auto *moods = event.itemsOf(u"http://jabber.org/protocol/mood");
    // The lookup returns a pointer, so it is tested before the size is read.
    ASSERT_TRUE(moods && moods->size() == 2);
    // The payload is already parsed into a mood, so back() gives the second item, "current", with
    // its value ready to use.
    EXPECT_EQ(moods->back().mood->value, "happy");
    EXPECT_TRUE(event.retracts.empty());
    EXPECT_TRUE(event.deletes.empty());
    // The name differs from the tag, which is "event".
    EXPECT_EQ(event.name(), "pubsubevent");
    EXPECT_EQ(xml(event.toXml()), xml(parseXml(text)));
}

// One items element that holds nothing but retractions becomes two when written: an empty one for
// the node's items entry and one with the retractions. The round trip therefore keeps the ids but
// not the text.
TEST(PubSubEvent, ReadsRetractionsAndWritesThemUnderTheirNode) {
    const PubSubEvent event = PubSubEvent::fromXml(parseXml(uR"(
        <event xmlns="http://jabber.org/protocol/pubsub#event">
          <items node="princely_musings">
            <retract id="ae890ac52d0df67ed7cfdf51b644e901"/>
            <retract id="1cb57d9c-1c46-11dd-838c-001143d5d5db"/>
          </items>
        </event>)"));

    const auto *retracts = event.retractsOf(u"princely_musings");
    ASSERT_TRUE(retracts && retracts->size() == 2);
    EXPECT_EQ((*retracts)[0].id, "ae890ac52d0df67ed7cfdf51b644e901");
    EXPECT_EQ((*retracts)[1].id, "1cb57d9c-1c46-11dd-838c-001143d5d5db");
    // The node has an (empty) items entry as well, which is written first.
    ASSERT_NE(event.itemsOf(u"princely_musings"), nullptr);
    // An empty list means the node was named without items, which is not the same as a null
    // pointer.
    EXPECT_TRUE(event.itemsOf(u"princely_musings")->empty());
    EXPECT_EQ(event.toXmlString(), "<event xmlns=\"http://jabber.org/protocol/pubsub#event\">"
                                   "<items node=\"princely_musings\"/>"
                                   "<items node=\"princely_musings\">"
                                   "<retract id=\"ae890ac52d0df67ed7cfdf51b644e901\"/>"
                                   "<retract id=\"1cb57d9c-1c46-11dd-838c-001143d5d5db\"/>"
                                   "</items></event>");
}

// The two blog elements are merged, so items 1 and 2 end up in one list at the position of the
// first. The element without a node is filed under the empty string. purge and collection leave no
// trace.
TEST(PubSubEvent, KeepsDeletesMergesNodesAndIgnoresOtherChildren) {
    const PubSubEvent event = PubSubEvent::fromXml(parseXml(uR"(
        <event xmlns="http://jabber.org/protocol/pubsub#event">
          <delete node="princely_musings"><redirect uri="xmpp:hamlet@denmark.lit?;node=blog"/></delete>
          <purge node="old_musings"/>
          <items node="blog"><item id="1"/></items>
          <items><item id="nameless"/><collection/></items>
          <items node="blog"><item id="2"/><retract id="0"/></items>
        </event>)"));

    ASSERT_EQ(event.deletes.size(), 1u);
    // A delete is kept as a whole element, so its redirect child survives and is written back.
    EXPECT_EQ(event.deletes[0].attribute(u"node"), "princely_musings");
    ASSERT_EQ(event.items.size(), 2u);
    EXPECT_EQ(event.items[0].first, "blog");
    ASSERT_EQ(event.items[0].second.size(), 2u);
    EXPECT_EQ(event.items[0].second[1].id, "2");
    // The missing node cannot be told from an empty one after reading, so it is written as
    // node="".
    EXPECT_EQ(event.items[1].first, "");
    EXPECT_EQ(event.items[1].second.size(), 1u);
    ASSERT_EQ(event.retracts.size(), 1u);
    // The retraction from the second blog element is stored apart from the items, and is written
    // in an items element of its own after all of them.
    EXPECT_EQ(event.retracts[0].first, "blog");
    EXPECT_EQ(event.toXmlString(),
              "<event xmlns=\"http://jabber.org/protocol/pubsub#event\">"
              "<delete node=\"princely_musings\"><redirect uri=\"xmpp:hamlet@denmark.lit?;node=blog\"/></delete>"
              "<items node=\"blog\"><item id=\"1\"/><item id=\"2\"/></items>"
              "<items node=\"\"><item id=\"nameless\"/></items>"
              "<items node=\"blog\"><retract id=\"0\"/></items>"
              "</event>");
}

// Both events hold a single bad item, and neither is returned with that item left out. The first
// fails because the payload is not recognised.
TEST(PubSubEvent, FailsWhenAnItemFails) {
    EXPECT_THROW(PubSubEvent::fromXml(parseXml(uR"(
        <event xmlns="http://jabber.org/protocol/pubsub#event">
          <items node="urn:xmpp:openpgp:public-keys:0">
            <item id="current"><public-keys xmlns="urn:xmpp:openpgp:0">mQINBF...</public-keys></item>
          </items>
        </event>)")),
                 vexal::VexalInternalException);
    // "3:47" is not a decimal number. The error keeps its own type on the way through the item and
    // the event, so callers can tell it from an unknown payload.
    EXPECT_THROW(PubSubEvent::fromXml(parseXml(uR"(
        <event xmlns="http://jabber.org/protocol/pubsub#event">
          <items node="http://jabber.org/protocol/tune">
            <item><tune xmlns="http://jabber.org/protocol/tune"><length>3:47</length></tune></item>
          </items>
        </event>)")),
                 vexal::InvalidNumberError);
}

} // namespace
