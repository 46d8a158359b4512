/*
 * Checks how error, message, presence and IQ stanzas are read from XML and written back. Test
 * input is parsed by the xml helper and handed to a stanza's fromXml; the typed fields are then
 * compared, and in many cases the text from toXmlString as well. Children a stanza does not know
 * end up in extensions, or in any for an IQ, so the tests also pin down what is kept of them. The
 * last test goes through fromString instead, where parsing and reading failures surface as one
 * kind of exception.
 */
#include "vexal/stanza/decimal.h"
#include "vexal/stanza/error_stanza.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/vexal_internal_exception.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

// Returns the parsed root by value, so a test can pass it straight to fromXml as a temporary.
XmlElement xml(const QString &text) { return XmlDocument::parse(text); }

TEST(ErrorStanza, WritesAttributesInOrderWithTheStanzaErrorNamespace) {
    ErrorStanza error;
    error.code = 501;
    error.type = "cancel";
    error.reason = "feature-not-implemented";
    // The code is set before the type but written after it: the order of attributes belongs to the
    // writer, not to the assignments.
    EXPECT_EQ(error.toXmlString(), "<error type=\"cancel\" code=\"501\" xmlns=\"urn:ietf:params:xml:ns:xmpp-stanzas\">"
                                   "<reason>feature-not-implemented</reason></error>");
    EXPECT_EQ(ErrorStanza::fromXml(error.toXml()), error);
}

// The condition element is skipped, so reason stays unset even though not-authorized is present;
// in the test above, reason comes back from a child named reason. An empty code counts as absent,
// while a code that is not a number throws.
TEST(ErrorStanza, ReadsTextAndIgnoresConditionElements) {
    const auto error = ErrorStanza::fromXml(
        xml("<error type='auth' code=''><not-authorized xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
            "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>No.</text></error>"));
    EXPECT_EQ(error.type, "auth");
    EXPECT_FALSE(error.code.has_value());
    EXPECT_EQ(error.text, "No.");
    EXPECT_FALSE(error.reason.has_value());
    EXPECT_THROW(ErrorStanza::fromXml(xml("<error code='x'/>")), InvalidNumberError);
    EXPECT_THROW(ErrorStanza::fromXml(xml("<fault/>")), VexalInternalException);
}

TEST(Message, ReadsKnownChildrenWhateverTheirNamespaceAndKeepsTheRest) {
    const auto message = Message::fromXml(xml(
        "<message xmlns='jabber:client' from='alice@example.com/desk' to='bob@example.com' id='m1' type='chat'>"
        "<body>Hi &amp; bye</body><nick xmlns='http://jabber.org/protocol/nick'>Al</nick>"
        "<markable xmlns='urn:xmpp:chat-markers:0'/>"
        "<request xmlns='urn:xmpp:receipts'/>"
        "<x:custom xmlns:x='urn:example:x' level='3'><deep>t</deep></x:custom>"
        "</message>"));
    EXPECT_EQ(message.body, "Hi & bye");
    EXPECT_EQ(message.nick, "Al");
    EXPECT_EQ(message.from->full(), "alice@example.com/desk");
    EXPECT_EQ(message.type, "chat");
    // Of the five children, body, nick and markable are taken as known ones, which leaves request
    // and custom. The assertion stops the test here if the count is wrong, because the lines below
    // index into the vector.
    ASSERT_EQ(message.extensions.size(), 2u);
    EXPECT_EQ(message.extensions[0].name, "request");
    EXPECT_EQ(message.extensions[0].attribute(u"xmlns"), "urn:xmpp:receipts");
    // A prefixed child has no xmlns attribute of its own: the namespace it is in is recorded.
    EXPECT_EQ(message.extensions[1].attribute(u"xmlns"), "urn:example:x");
    EXPECT_EQ(message.extensions[1].attribute(u"level"), "3");
    // The text sits inside the nested deep element, so content gathers text from descendants and
    // not just from the extension's own level.
    EXPECT_EQ(message.extensions[1].content, "t");
}

TEST(Message, WritesChildrenInFixedOrderAndExtensionsUnchanged) {
    const QString extension = "<thing xmlns=\"urn:example:thing\" a=\"1\"><inner>v</inner></thing>";
    // The input has the extension first and then thread, body, subject, the reverse of the
    // expected output, so a writer that kept the input order would fail.
    const auto read = Message::fromXml(xml("<message xmlns='jabber:client' to='bob@example.com' id='m1'>" + extension +
                                           "<thread>th</thread><body>b</body><subject>s</subject></message>"));
    EXPECT_EQ(read.toXmlString(), "<message xmlns=\"jabber:client\" id=\"m1\" to=\"bob@example.com\"><subject>s</subject>"
                                  "<body>b</body><thread>th</thread>" +
                                      extension + "</message>");

    Message built(QStringLiteral("hello <you>"));
    built.language = "en";
    // The name of the language attribute depends on the namespace: plain lang while xmlNamespace
    // is unset, xml:lang once it is set.
    EXPECT_EQ(built.toXmlString(), "<message lang=\"en\"><body>hello &lt;you&gt;</body></message>");
    built.xmlNamespace = "jabber:client";
    EXPECT_EQ(built.toXmlString(), "<message xmlns=\"jabber:client\" xml:lang=\"en\"><body>hello &lt;you&gt;</body></message>");
}

TEST(Message, TakingTheElementOverReadsTheSameAsCopyingIt) {
    // Text between children, a prefix declared above the message, a nested extension.
    const XmlElement root = xml(
        "<wrap xmlns:p='urn:example:p'><message xmlns='jabber:client' id='m2' type='chat'>"
        "<body>b</body> <p:mark level='1'/> <received xmlns='urn:xmpp:carbons:2'><forwarded xmlns='urn:xmpp:forward:0'>"
        "<message xmlns='jabber:client'><body>inner</body><active xmlns='http://jabber.org/protocol/chatstates'/>"
        "</message></forwarded></received><request xmlns='urn:xmpp:receipts'/></message></wrap>");
    // This is a reference into root, so root has to stay alive and unmoved while element is used.
    const XmlElement &element = *root.firstChild(u"message");
    const Message copied = Message::fromXml(element);
    // The same message under the same parent, given up to the reader.
    XmlElement inTree = root;
    // The copy is appended under wrap so that the prefix p, declared there, can still be resolved
    // while the element is read. Only that copy in inTree is moved from; root and element keep
    // their content for the comparison.
    const Message taken = Message::fromXml(std::move(inTree.appendChild(XmlElement(element))));

    // The three extensions are mark, received and request, in document order. The space between
    // body and mark must not produce an entry of its own.
    ASSERT_EQ(taken.extensions.size(), 3u);
    ASSERT_EQ(copied.extensions.size(), taken.extensions.size());
    for (std::size_t i = 0; i < taken.extensions.size(); ++i) {
        const MessageExtension &a = copied.extensions[i];
        const MessageExtension &b = taken.extensions[i];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.attributes, b.attributes);
        EXPECT_EQ(a.content, b.content);
        ASSERT_TRUE(b.element.has_value());
        EXPECT_EQ(*a.element, *b.element);
        // The kept element must be cut loose from its old parent, since the extension outlives the
        // tree it was taken from.
        EXPECT_EQ(b.element->parent(), nullptr);
    }
    EXPECT_EQ(taken.extensions[0].attribute(u"xmlns"), "urn:example:p");
    // The text is found three levels down, through forwarded, message and body.
    EXPECT_EQ(taken.extensions[1].content, "inner");
    EXPECT_EQ(copied.toXmlString(), taken.toXmlString());
    EXPECT_EQ(taken.id, "m2");
    EXPECT_EQ(taken.body, "b");
}

// A priority of zero is left out of the text, so 5 is written and 0 removes the element. Text that
// is not a number throws instead of being read as zero.
TEST(Presence, PriorityIsReadAndWrittenUnlessZero) {
    auto presence = Presence::fromXml(xml("<presence><show>away</show><priority>5</priority></presence>"));
    EXPECT_EQ(presence.priority, 5);
    EXPECT_EQ(presence.toXmlString(), "<presence><show>away</show><priority>5</priority></presence>");
    presence.priority = 0;
    EXPECT_EQ(presence.toXmlString(), "<presence><show>away</show></presence>");
    EXPECT_THROW(Presence::fromXml(xml("<presence><priority>high</priority></presence>")), InvalidNumberError);
    EXPECT_THROW(Presence::fromXml(xml("<message/>")), VexalInternalException);
}

TEST(Presence, UnknownChildrenAreKeptOnlyWithAttributes) {
    const auto presence = Presence::fromXml(
        xml("<presence from='bob@example.com/phone'><standard xmlns='ostrel:standard' show='dnd' empty=''/>"
            "<bare xmlns='urn:unknown'/><flag/></presence>"));
    // Of the three children, flag has no attributes and is dropped; bare survives because its
    // xmlns counts as one.
    ASSERT_EQ(presence.extensions.size(), 2u);
    EXPECT_EQ(presence.extensions[0].name, "standard");
    // The attribute empty='' is gone from the result: attributes without a value are not kept.
    EXPECT_EQ(presence.extensions[0].attributes,
              (std::vector<XmlAttribute>{{"xmlns", "ostrel:standard"}, {"show", "dnd"}}));
    // Unlike a message extension read from XML, this one carries no element, only its name and
    // attributes.
    EXPECT_FALSE(presence.extensions[0].element.has_value());
    EXPECT_EQ(presence.extensions[1].name, "bare");
    EXPECT_TRUE(Presence::presenceTypes().contains("unsubscribed"));
}

TEST(Attributes, LanguageOnlyFromLangAndAddressesWithoutValidation) {
    const auto message = Message::fromXml(xml("<message xml:lang='de' from='Alice@Example.com/Desk'/>"));
    EXPECT_FALSE(message.language.has_value());
    // The capital A survives, so reading does not fold the case of an address.
    EXPECT_EQ(message.from->node(), "Alice");
    const auto withLang = Message::fromXml(xml("<message lang='de'/>"));
    EXPECT_EQ(withLang.language, "de");
}

TEST(IQ, KeepsAnUnknownChildGenericallyAndWritesPayloadErrorAny) {
    const auto iq = IQ::fromXml(xml("<iq type='get' id='q1' from='a@b/c'><ping xmlns='urn:xmpp:ping'/></iq>"));
    ASSERT_TRUE(iq.any);
    EXPECT_EQ(iq.any->name, "ping");
    EXPECT_EQ(iq.any->attribute(u"xmlns"), "urn:xmpp:ping");
    EXPECT_FALSE(iq.payload);
    // The attributes were read as type, id, from and come out as id, type, from. The ping child is
    // written from any, since payload is empty.
    EXPECT_EQ(iq.toXmlString(), "<iq id=\"q1\" type=\"get\" from=\"a@b/c\"><ping xmlns=\"urn:xmpp:ping\"/></iq>");
    EXPECT_THROW(IQ::fromXml(xml("<presence/>")), VexalInternalException);
}

TEST(IQ, MakeErrorKeepsIdAndAddressesAndEqualityUsesTheSameAnyObject) {
    auto iq = IQ::fromXml(xml("<iq type='set' id='q2' to='x.example'/>"));
    ErrorStanza error;
    error.type = "cancel";
    iq.makeError(error);
    EXPECT_EQ(iq.type, "error");
    EXPECT_EQ(iq.id, "q2");
    EXPECT_EQ(iq.to->full(), "x.example");

    // A copy takes over the id and so starts out equal. Setting any on one side is enough to break
    // the equality, and two IQs built separately with true already differ in their ids.
    IQ a(true);
    IQ b = a;
    EXPECT_TRUE(a.equals(b));
    b.any = std::make_shared<Node>("x");
    EXPECT_FALSE(a.equals(b));
    EXPECT_NE(IQ(true).id, IQ(true).id);
    EXPECT_TRUE(IQ().handlerName.endsWith(":handler"));
}

// The same bad priority that makes fromXml throw InvalidNumberError is reported as INVALID_XML
// here. A caller of fromString therefore needs to handle one exception type, whether the text is
// malformed, has the wrong root or holds a bad value.
TEST(TopLevelStanzas, FromStringReportsEveryFailureAsInvalidXml) {
    const auto expectInvalidXml = [](auto &&parse) {
        try {
            parse();
            // Reached only if parse did not throw, which has to count as a failure or accepted
            // input would pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const VexalInternalException &e) {
            EXPECT_EQ(e.code(), "INVALID_XML");
        }
    };
    expectInvalidXml([] { IQ::fromString("not xml at all"); });
    expectInvalidXml([] { IQ::fromString("<message/>"); });
    expectInvalidXml([] { Presence::fromString("<presence><priority>x</priority></presence>"); });
    expectInvalidXml([] { Message::fromString("<message><body>unclosed"); });
    EXPECT_EQ(Message::fromString("<message><body>ok</body></message>").body, "ok");
}

} // namespace
