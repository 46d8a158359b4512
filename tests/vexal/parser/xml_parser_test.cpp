/*
 * Drives XmlParser::nextPacket with elements from two sources: standalone snippets built by
 * parseXml, and children cut out of a stream by StreamParser, whose namespaces are declared on the
 * stream root. Successes are checked by casting the returned packet to its stanza class, and
 * failures by the text codeOf makes of the exception. The stream tests must feed the root header
 * first, because the stanzas fed afterwards take their default namespace and prefixes from it.
 */
#include "xml_fixture.h"

#include "vexal/parser/stream_parser.h"
#include "vexal/parser/xml_parser.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/vexal_internal_exception.h"

#include <gtest/gtest.h>

using namespace vexal;
using vexal::testing::parseXml;

namespace {

// Folds the exception's code and message into one string, so a single comparison covers both. Only
// VexalInternalException is caught; another exception type would escape and fail the test.
QString codeOf(const XmlElement &element, const std::optional<QString> &xmlns = std::nullopt) {
    try {
        XmlParser::nextPacket(element, xmlns);
    } catch (const VexalInternalException &e) {
        return e.code() + ": " + e.message();
    }
    return "parsed";
}

TEST(XmlParser, ClientStanzasBecomeTheirClassesWithTheClientNamespaceByDefault) {
    const auto message = XmlParser::nextPacket(parseXml(u"<message><body>hi</body></message>"), std::nullopt);
    ASSERT_TRUE(std::dynamic_pointer_cast<Message>(message));
    EXPECT_EQ(std::dynamic_pointer_cast<Message>(message)->body, "hi");
    EXPECT_TRUE(std::dynamic_pointer_cast<Presence>(
        XmlParser::nextPacket(parseXml(u"<presence xmlns='jabber:client'/>"), std::nullopt)));
    EXPECT_TRUE(std::dynamic_pointer_cast<IQ>(
        XmlParser::nextPacket(parseXml(u"<iq type='result' id='1'/>"), QStringLiteral("jabber:client"))));
}

TEST(XmlParser, TheNamespaceComesFromTheStreamRootForChildrenOfAStream) {
    StreamParser stream;
    stream.feed(QByteArrayView("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
                               "to='example.com' version='1.0'>"));
    auto objects = stream.feed(QByteArrayView("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
                                              "</stream:error><message><body>x</body></message>"));
    // One feed completes two children of the root, and they come out in stream order. The
    // assertion has to stop the test here, since the lines below index both.
    ASSERT_EQ(objects.size(), 2u);
    const auto error = XmlParser::nextPacket(std::get<StreamElement>(objects[0]).element(), std::nullopt);
    EXPECT_EQ(error->name(), "error");
    EXPECT_TRUE(std::dynamic_pointer_cast<ErrorStanza>(error));
    EXPECT_TRUE(std::dynamic_pointer_cast<Message>(
        XmlParser::nextPacket(std::get<StreamElement>(objects[1]).element(), std::nullopt)));
}

TEST(XmlParser, UnknownElementsAndNamespacesAreTypedFailures) {
    EXPECT_EQ(codeOf(parseXml(u"<thing/>")),
              "UNEXPECTED_PACKET: Unexpected XMPP packet: namespace \"jabber:client\", element \"<thing>\"");
    EXPECT_EQ(codeOf(parseXml(u"<open xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>")),
              "UNKNOWN_NAMESPACE: Unknown namespace \"urn:ietf:params:xml:ns:xmpp-framing\" while trying to parse "
              "element");
    // The reported element name is the local one, so x:weird reads as weird.
    EXPECT_EQ(codeOf(parseXml(u"<x:weird xmlns:x='http://etherx.jabber.org/streams'/>")),
              "UNEXPECTED_PACKET: Unexpected XMPP packet: namespace \"null\", element \"<weird>\"");
}

} // namespace

TEST(XmlParser, AnElementGivenUpDecodesAsTheSameMessageAndKeepsItsNameAndAttributes) {
    StreamParser stream;
    stream.feed(QByteArrayView("<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
                               "xmlns:h='urn:xmpp:hints' to='example.com' version='1.0'>"));
    auto objects = stream.feed(QByteArrayView("<message id='a'><h:store/><body>x</body></message>"));
    ASSERT_EQ(objects.size(), 1u);
    XmlElement &element = std::get<StreamElement>(objects[0]).element();
    // The copying call has to come first. The second call receives the element as an rvalue and
    // may take its children, so a copy made afterwards could lack them.
    const auto copied = std::dynamic_pointer_cast<Message>(XmlParser::nextPacket(element, std::nullopt));
    const auto taken = std::dynamic_pointer_cast<Message>(XmlParser::nextPacket(std::move(element), std::nullopt));
    ASSERT_TRUE(copied && taken);
    ASSERT_EQ(taken->extensions.size(), 1u);
    // The h prefix is declared on the stream root only, so the extension must carry its namespace
    // itself once it is separated from the stream.
    EXPECT_EQ(taken->extensions[0].attribute(u"xmlns"), "urn:xmpp:hints");
    EXPECT_EQ(copied->toXmlString(), taken->toXmlString());
    // Reading the element after std::move is deliberate: the name and attributes are expected to
    // survive being given up, while nothing here relies on the children.
    EXPECT_EQ(element.localName(), u"message");
    EXPECT_EQ(element.attribute(u"id"), "a");
}
