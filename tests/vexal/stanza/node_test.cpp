/*
 * Checks how XML elements become generic nodes, typed payloads or message extensions, and how
 * these are written back as text. What decides between payload and node is whether the child
 * carries an xmlns attribute itself.
 */
#include "xml_fixture.h"

#include "vexal/plugins/delay/delay_stanza.h"
#include "vexal/stanza/message_extension.h"
#include "vexal/stanza/node.h"

#include <gtest/gtest.h>

using namespace vexal;
using vexal::testing::parseXml;

namespace {

TEST(Node, ChildWithItsOwnNamespaceBecomesAPayloadOtherwiseAGenericNode) {
    const Node own = Node::fromXml(
        parseXml(u"<wrapper><delay xmlns='urn:xmpp:delay' stamp='2026-01-01T00:00:00Z'/></wrapper>"));
    ASSERT_EQ(own.stanzas.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<DelayStanza>(own.stanzas.front()));

    // The namespace is the same but declared on the wrapper, so delay is not looked up as a
    // payload and stays a generic node.
    const Node inherited = Node::fromXml(
        parseXml(u"<wrapper xmlns='urn:xmpp:delay'><delay stamp='2026-01-01T00:00:00Z'/></wrapper>"));
    EXPECT_TRUE(inherited.stanzas.empty());
    ASSERT_EQ(inherited.nodes.size(), 1u);
    EXPECT_EQ(inherited.nodes.front().name, "delay");
}

TEST(Node, AttributesAreKeptUnderTheirLocalName) {
    const Node node = Node::fromXml(parseXml(u"<note xml:lang='en' kind='x'>hi</note>"));
    EXPECT_EQ(node.attribute(u"lang"), "en");
    EXPECT_EQ(node.attribute(u"kind"), "x");
    EXPECT_EQ(node.content, "hi");
    // The xml prefix is lost on reading and is not restored on writing.
    EXPECT_EQ(node.toString(), "<note lang=\"en\" kind=\"x\">hi</note>");
}

// If outer also wrote the text of its descendants, deep and more would appear twice.
TEST(Node, NestedTextIsWrittenOnce) {
    const QString text = "<outer xmlns=\"urn:example\"><inner a=\"1\">deep</inner><other>more</other></outer>";
    EXPECT_EQ(Node::fromXml(parseXml(text)).toString(), text);
}

TEST(MessageExtension, WritesItsKeptElementElseItsGenericForm) {
    MessageExtension built("custom");
    built.setAttribute("xmlns", "urn:example");
    EXPECT_EQ(built.toString(), "<custom xmlns=\"urn:example\"/>");
    // Once an element is set it replaces the form built from name and attributes.
    built.element = parseXml(u"<custom xmlns='urn:example'><kept/></custom>");
    EXPECT_EQ(built.toString(), "<custom xmlns=\"urn:example\"><kept/></custom>");
}

} // namespace
