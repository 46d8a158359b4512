/*
 * Checks how a pubsub element is read into a PubSubStanza and written back. Inputs go through
 * parseXml and PubSubStanza::fromXml; the result is then compared as XML or inspected field by
 * field. Publish, retract, configuration and items have fields of their own, while other children
 * land in nodes in document order. The owner flag records which of the two namespaces was read and
 * selects the one that toXml writes. An item whose payload cannot be read makes the whole read
 * throw.
 */
#include "vexal/plugins/pubsub/pubsub_stanza.h"
#include "vexal/vexal_internal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::PubSubStanza;
using vexal::testing::parseXml;
using vexal::testing::xml;

namespace {

TEST(PubSubStanza, RoundTripsRequestsAndResults) {
    // Each text has a single child under pubsub, so the fixed order in which children are written
    // cannot upset the comparison. A text with several children would have to list them in that
    // order.
    const char16_t *texts[] = {
        // Publishing a tune.
        uR"(<pubsub xmlns="http://jabber.org/protocol/pubsub">
              <publish node="http://jabber.org/protocol/tune">
                <item><tune xmlns="http://jabber.org/protocol/tune"><artist>Yes</artist><rating>8</rating></tune></item>
              </publish>
            </pubsub>)",
        // Retracting an item.
        uR"(<pubsub xmlns="http://jabber.org/protocol/pubsub">
              <retract node="princely_musings" notify="true"><item id="ae890ac52d0df67ed7cfdf51b644e901"/></retract>
            </pubsub>)",
        // Fetching a node, and the answer.
        uR"(<pubsub xmlns="http://jabber.org/protocol/pubsub"><items node="urn:xmpp:openpgp:public-keys:0"/></pubsub>)",
        uR"(<pubsub xmlns="http://jabber.org/protocol/pubsub">
              <items node="http://jabber.org/protocol/mood">
                <item id="current"><mood xmlns="http://jabber.org/protocol/mood"><happy/></mood></item>
              </items>
            </pubsub>)",
        // Owner requests keep their namespace.
        uR"(<pubsub xmlns="http://jabber.org/protocol/pubsub#owner"><configure node="princely_musings"/></pubsub>)",
        uR"(<pubsub xmlns="http://jabber.org/protocol/pubsub#owner"><delete node="princely_musings"/></pubsub>)",
    };
    for (const char16_t *text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        const PubSubStanza pubsub = PubSubStanza::fromXml(parseXml(text));
        // Both sides pass through the same xml() helper, so the indentation inside the literals
        // does not have to be reproduced by toXmlString.
        EXPECT_EQ(xml(pubsub.toXml()), xml(parseXml(text)));
        EXPECT_EQ(pubsub.name(), "pubsub");
    }
}

// The input mixes the children on purpose: items stands before publish, and configure and default
// are both present. This shows which field each one ends up in.
TEST(PubSubStanza, SortsChildrenByLocalName) {
    const PubSubStanza pubsub = PubSubStanza::fromXml(parseXml(uR"(
        <pubsub xmlns="http://jabber.org/protocol/pubsub">
          <create node="princely_musings"/>
          <configure/>
          <items node="http://jabber.org/protocol/mood">
            <item id="current"><mood xmlns="http://jabber.org/protocol/mood"><sad/></mood></item>
          </items>
          <publish node="princely_musings"><item id="x"/></publish>
          <default type="leaf"/>
        </pubsub>)"));

    ASSERT_TRUE(pubsub.publish.has_value());
    EXPECT_EQ(pubsub.publish->node, "princely_musings");
    EXPECT_FALSE(pubsub.retract.has_value());
    ASSERT_TRUE(pubsub.configuration.has_value());
    // Of the two similar children, default fills configuration, while configure goes to nodes next
    // to create.
    EXPECT_EQ(pubsub.configuration->name, "default");
    EXPECT_EQ(pubsub.configuration->attribute(u"type"), "leaf");
    EXPECT_EQ(pubsub.itemsNode, "http://jabber.org/protocol/mood");
    // The node name and the items of the items element are held separately, in itemsNode and
    // items; the item under publish is not counted here.
    ASSERT_EQ(pubsub.items.size(), 1u);
    EXPECT_EQ(pubsub.items[0].mood->value, "sad");
    // The leftovers keep their document order, create before configure, and are written last in
    // that same order.
    ASSERT_EQ(pubsub.nodes.size(), 2u);
    EXPECT_EQ(pubsub.nodes[0].name, "create");
    EXPECT_EQ(pubsub.nodes[0].attribute(u"node"), "princely_musings");
    EXPECT_EQ(pubsub.nodes[1].name, "configure");
    EXPECT_FALSE(pubsub.owner);

    // Written in its own order: publish, retract, configuration, items, the rest.
    EXPECT_EQ(pubsub.toXmlString(),
              "<pubsub xmlns=\"http://jabber.org/protocol/pubsub\">"
              "<publish node=\"princely_musings\"><item id=\"x\"/></publish>"
              "<default type=\"leaf\"/>"
              "<items node=\"http://jabber.org/protocol/mood\"><item id=\"current\">"
              "<mood xmlns=\"http://jabber.org/protocol/mood\"><sad/></mood></item></items>"
              "<create node=\"princely_musings\"/><configure/>"
              "</pubsub>");
}

TEST(PubSubStanza, FailsWhenAnItemFails) {
    // Parsed ahead of the EXPECT_THROW, so an exception from the XML parser cannot satisfy the
    // test; it has to come from fromXml.
    const auto text = parseXml(uR"(
        <pubsub xmlns="http://jabber.org/protocol/pubsub">
          <items node="urn:xmpp:openpgp:public-keys:0">
            <item id="current"><public-keys xmlns="urn:xmpp:openpgp:0">mQINBF...</public-keys></item>
          </items>
        </pubsub>)");
    // The failure of one item is passed on to the caller instead of yielding a stanza with fewer
    // items. The IQ or message around it decides what to do with the element.
    EXPECT_THROW(PubSubStanza::fromXml(text), vexal::VexalInternalException);
}

TEST(PubSubStanza, KeepsPublishOptionsGenerically) {
    const PubSubStanza pubsub = PubSubStanza::fromXml(parseXml(uR"(
        <pubsub xmlns="http://jabber.org/protocol/pubsub">
          <publish node="urn:xmpp:openpgp:secret-keys:0"><item id="current"/></publish>
          <publish-options>
            <x xmlns="jabber:x:data" type="submit">
              <field var="FORM_TYPE" type="hidden"><value>http://jabber.org/protocol/pubsub#publish-options</value></field>
              <field var="pubsub#access_model"><value>whitelist</value></field>
            </x>
          </publish-options>
        </pubsub>)"));
    // The publish child has its own field, which leaves publish-options as the sole entry in
    // nodes.
    ASSERT_EQ(pubsub.nodes.size(), 1u);
    EXPECT_EQ(pubsub.nodes[0].name, "publish-options");
    // The sum accepts the form either as a plain node or as a typed stanza, but demands that it is
    // kept exactly once. The next test pins down which of the two it is.
    EXPECT_EQ(pubsub.nodes[0].nodes.size() + pubsub.nodes[0].stanzas.size(), 1u);
}

TEST(PubSubStanza, ReadsTheFormOfPublishOptions) {
    const PubSubStanza pubsub = PubSubStanza::fromXml(parseXml(uR"(
        <pubsub xmlns="http://jabber.org/protocol/pubsub">
          <publish-options>
            <x xmlns="jabber:x:data" type="submit">
              <field var="FORM_TYPE" type="hidden"><value>http://jabber.org/protocol/pubsub#publish-options</value></field>
            </x>
          </publish-options>
        </pubsub>)"));
    ASSERT_EQ(pubsub.nodes.size(), 1u);
    ASSERT_EQ(pubsub.nodes[0].stanzas.size(), 1u);
    // The form was recognised and turned into a typed stanza, whose name() is "dataforms" and not
    // the element name "x".
    EXPECT_EQ(pubsub.nodes[0].stanzas[0]->name(), "dataforms");
}

TEST(PubSubStanza, BuiltInCodeWritesThePlainNamespace) {
    PubSubStanza pubsub;
    // A default-constructed stanza has owner unset, so it gets the namespace without the "#owner"
    // suffix, and its empty fields add no children.
    EXPECT_EQ(pubsub.toXmlString(), "<pubsub xmlns=\"http://jabber.org/protocol/pubsub\"/>");

    pubsub.owner = true;
    // Setting itemsNode is enough to write an items element; the items list itself may stay empty.
    pubsub.itemsNode = QStringLiteral("princely_musings");
    EXPECT_EQ(pubsub.toXmlString(), "<pubsub xmlns=\"http://jabber.org/protocol/pubsub#owner\">"
                                    "<items node=\"princely_musings\"/></pubsub>");
}

} // namespace
