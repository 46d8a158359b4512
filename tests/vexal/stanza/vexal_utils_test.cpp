/*
 * Checks the helpers that make ids, convert between texts and bytes, look up namespaces and form
 * tags of the shape {namespace}name. The same tags select the payload type for a child element,
 * which the Stanza test follows from element to typed object. The last test fixes the text form of
 * the exceptions. Byte texts here are strings in which each UTF-16 unit holds one byte.
 */
#include "vexal/stanza/stanza.h"
#include "vexal/stanza/vexal_utils.h"
#include "vexal/vexal_internal_exception.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using vexal::VexalInternalException;
using vexal::VexalUtils;
using vexal::XmlElement;

namespace {

// Builds a string unit by unit, so it can hold zeros and values that would not survive as a plain
// literal.
QString units(std::initializer_list<char16_t> codes) {
    QString text;
    for (const char16_t code : codes)
        text += QChar(code);
    return text;
}

TEST(VexalUtils, UniqueIdsFollowTheTemplate) {
    const QRegularExpression pattern("^[0-9a-f]{5}-2113-[89ab][0-9a-f]{3}-[0-9a-f]{8}$");
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString id = VexalUtils::generateUniqueID();
        EXPECT_TRUE(pattern.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set drops repeats, so any id generated twice makes the size fall below 200.
    EXPECT_EQ(seen.size(), 200);
    const QString handler = VexalUtils::generateUniqueID(QStringLiteral("handler"));
    EXPECT_TRUE(handler.endsWith(":handler"));
    // The pattern above gives 5 + 4 + 4 + 8 characters and three hyphens, which is 24; the suffix
    // with its colon adds 8.
    EXPECT_EQ(handler.size(), 24 + 8);
}

TEST(VexalUtils, Utf16To8EncodesEachUnitOnItsOwn) {
    // 0x7F is the highest value that UTF-8 leaves as a single byte.
    EXPECT_EQ(VexalUtils::utf16to8(QString(QChar(0x7F))), QString(QChar(0x7F)));
    // 0xE9 splits into the upper bits 3 and the lower six bits 0x29, giving 0xC0 + 3 and 0x80 +
    // 0x29. 0x20AC splits into 2, 2 and 0x2C and gives three bytes in the same way.
    EXPECT_EQ(VexalUtils::utf16to8(QString(QChar(0xE9))), units({0xC3, 0xA9}));
    EXPECT_EQ(VexalUtils::utf16to8(QString(QChar(0x20AC))), units({0xE2, 0x82, 0xAC}));
    // A surrogate half is encoded as if it were a character.
    EXPECT_EQ(VexalUtils::utf16to8(QString(QChar(0xD83D))).size(), 3);
}

TEST(VexalUtils, Base64AndXorOfByteTexts) {
    EXPECT_EQ(VexalUtils::btoa("abc"), "YWJj");
    EXPECT_EQ(VexalUtils::atob("YWJj"), "abc");
    // The round trip includes a zero, which must not end the text, and bytes above 0x7F, which
    // must not be expanded to UTF-8.
    EXPECT_EQ(VexalUtils::atob(VexalUtils::btoa(units({0, 0xFF, 0x80}))),
              units({0, 0xFF, 0x80}));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    EXPECT_EQ(VexalUtils::arrayBufferToBase64(QByteArray("\x00\x01", 2)), "AAE=");
    // The result has the length of the first text, so the surplus zz is ignored; 'a' ^ 3 is 'b'
    // and 'b' ^ 3 is 'a'. A second text shorter than the first throws.
    EXPECT_EQ(VexalUtils::xorUint8Lists("ab", "\x03\x03zz"), units({'a' ^ 3, 'b' ^ 3}));
    EXPECT_THROW(VexalUtils::xorUint8Lists("abc", "a"), std::invalid_argument);
    EXPECT_EQ(VexalUtils::unicode(QByteArray("\xD0\xB0")), QString(QChar(0x0430)));
    // The byte 0xFF cannot occur in UTF-8, and it is refused instead of being replaced.
    EXPECT_THROW(VexalUtils::unicode(QByteArray("\xFF")), std::invalid_argument);
}

TEST(VexalUtils, NamespacesByKeyAnyCase) {
    EXPECT_EQ(VexalUtils::getNamespace("CLIENT"), "jabber:client");
    EXPECT_EQ(VexalUtils::getNamespace("disco_info"), "http://jabber.org/protocol/disco#info");
    EXPECT_THROW(VexalUtils::getNamespace("NOPE"), std::out_of_range);
}

TEST(VexalUtils, XmlElementSkipsEmptyKeysAndMissingValues) {
    // An empty key and a missing value both drop the attribute, so node is the only one left
    // beside xmlns.
    const auto element = VexalUtils::xmlElement("query", {{"node", "n1"}, {"", "x"}, {"skip", std::nullopt}},
                                                QStringLiteral("jabber:iq:version"), QStringLiteral("t"));
    EXPECT_EQ(element.toString(), "<query xmlns=\"jabber:iq:version\" node=\"n1\">t</query>");
    XmlElement child("delay");
    child.appendAttribute("xmlns", "urn:xmpp:delay");
    EXPECT_EQ(VexalUtils::generateNamespacedElement(child), "{urn:xmpp:delay}delay");
    // Without an xmlns attribute the namespace part reads null, and the prefix is cut from the
    // name.
    EXPECT_EQ(VexalUtils::generateNamespacedElement(XmlElement("p:delay")), "{null}delay");
}

// Compares hasTag with plain string equality for every pair of element and tag. The tags include
// near misses such as a shortened name, a missing opening brace and an extra closing one. An empty
// xmlns has to match {}x and not {null}x, which stands for an absent one.
TEST(VexalUtils, HasTagAgreesWithTheFormedTag) {
    XmlElement delay("delay");
    delay.appendAttribute("xmlns", "urn:xmpp:delay");
    XmlElement prefixed("p:delay");
    XmlElement emptyNamespace("x");
    emptyNamespace.appendAttribute("xmlns", "");
    const std::vector<const XmlElement *> elements{&delay, &prefixed, &emptyNamespace};
    const QStringList tags{"{urn:xmpp:delay}delay", "{null}delay", "{}x", "{urn:xmpp:delay}dela", "urn:xmpp:delay}delay",
                           "{urn:xmpp:delay}delay}", "{urn:xmpp}delay", "", "}", "{null}x"};
    for (const XmlElement *element : elements) {
        for (const QString &tag : tags) {
            // The element and tag are printed with a failure, as the loops would otherwise not
            // show which pair disagreed.
            EXPECT_EQ(VexalUtils::hasTag(*element, tag), VexalUtils::generateNamespacedElement(*element) == tag)
                << element->qualifiedName().toStdString() << " " << tag.toStdString();
        }
    }
}

TEST(Stanza, PayloadFromChildReadsByTheChildsOwnTag) {
    XmlElement delay("delay");
    delay.appendAttribute("xmlns", "urn:xmpp:delay");
    delay.appendAttribute("stamp", "2026-01-01T00:00:00Z");
    const auto byChild = vexal::Stanza::tryPayloadFromChild(delay);
    // Looking up by the formed tag must give an equal payload, so the two ways in can stand in for
    // each other.
    const auto byTag = vexal::Stanza::tryPayloadFromXml(VexalUtils::generateNamespacedElement(delay), delay);
    ASSERT_TRUE(byChild && byTag);
    EXPECT_TRUE(byChild->equals(*byTag));
    EXPECT_EQ(byChild->name(), "delay");

    // Without its own xmlns, or with a namespace declared under a prefix, no tag matches.
    XmlElement inherited("delay");
    inherited.appendAttribute("stamp", "2026-01-01T00:00:00Z");
    EXPECT_EQ(vexal::Stanza::tryPayloadFromChild(inherited), nullptr);
    XmlElement prefixed("d:delay");
    prefixed.appendAttribute("xmlns:d", "urn:xmpp:delay");
    EXPECT_EQ(vexal::Stanza::tryPayloadFromChild(prefixed), nullptr);
    XmlElement unknown("delay");
    unknown.appendAttribute("xmlns", "urn:example:other");
    EXPECT_EQ(vexal::Stanza::tryPayloadFromChild(unknown), nullptr);
    // A tag that is off by one brace finds nothing, even though the element itself is a valid
    // delay.
    EXPECT_EQ(vexal::Stanza::tryPayloadFromXml("{urn:xmpp:delay}delay}", delay), nullptr);
    EXPECT_EQ(vexal::Stanza::tryPayloadFromXml("urn:xmpp:delay}delay", delay), nullptr);
}

struct ExceptionCase {
    VexalInternalException exception;
    QString text;
};

TEST(VexalInternalException, NamedConstructorsAndTextForm) {
    // The text is the message, then the code in brackets, then the suggestion on a line of its
    // own. The last case has neither code nor suggestion, and its text is the message alone.
    const std::vector<ExceptionCase> cases{
        {VexalInternalException::invalidXml(),
         "Invalid XML - unable to parse XML document [Code: INVALID_XML]\nSuggestion: Check that the XML is "
         "well-formed and matches expected XMPP format"},
        {VexalInternalException::stanzaNotFound("x", "{a}x"),
         "Unable to find x stanza for XML tag: {a}x [Code: STANZA_NOT_FOUND]\nSuggestion: Verify the tag format and "
         "ensure the corresponding stanza handler is registered"},
        {VexalInternalException::invalidNode("foo", "iq"),
         "Invalid XML node: found \"foo\" but expected \"iq\" [Code: INVALID_NODE]\nSuggestion: Verify the XML "
         "structure matches the expected XMPP stanza format"},
        {VexalInternalException::unknownNamespace("urn:x"),
         "Unknown namespace \"urn:x\" while trying to parse element [Code: UNKNOWN_NAMESPACE]\nSuggestion: The "
         "namespace may require a plugin or XEP extension to be enabled"},
        {VexalInternalException::unexpectedPacket("jabber:client", "foo"),
         "Unexpected XMPP packet: namespace \"jabber:client\", element \"<foo>\" [Code: UNEXPECTED_PACKET]\n"
         "Suggestion: This may indicate a protocol mismatch or unsupported XEP extension"},
        {VexalInternalException("plain"), "plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.exception.toString(), c.text);
}

} // namespace
