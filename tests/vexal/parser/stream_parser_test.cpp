/*
 * Feeds the stream parser pieces of XML and checks what each piece completes: stream headers,
 * stream ends and whole top-level elements. Two tables drive most of it, one of valid input with
 * the expected output per piece, the other of input that must fail for a given reason. The parser
 * keeps its state between calls, so pieces may break anywhere, even within a character. After a
 * failure it refuses further input until reset. The remaining tests look at decoding, attribute
 * order, namespaces inherited from the stream, and the exact limits.
 */
#include "vexal/log/log.h"
#include "vexal/parser/stream_parse_exception.h"
#include "vexal/parser/stream_parser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

using vexal::Log;
using vexal::StreamElement;
using vexal::StreamFooter;
using vexal::StreamHeader;
using vexal::StreamObject;
using vexal::StreamParseException;
using vexal::StreamParser;
using vexal::StreamParserLimits;
using vexal::XmlElement;
using Reason = vexal::StreamParseException::Reason;

namespace {

const std::string kStreamHeader =
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='example.com' id='s1' version='1.0' xml:lang='en'>";
// Namespace declarations are listed among the attributes, in the order of the start tag.
const std::string kHeaderText =
    "header xmlns=jabber:client xmlns:stream=http://etherx.jabber.org/streams from=example.com id=s1 version=1.0 "
    "xml:lang=en";

// The length is passed explicitly, so a piece may be a slice of a longer string with no terminator
// behind it.
std::vector<StreamObject> feed(StreamParser &parser, std::string_view piece) {
    return parser.feed(QByteArrayView(piece.data(), qsizetype(piece.size())));
}

// One line per object, so whole outputs compare at a glance.
std::string describe(const StreamObject &object) {
    // What is neither header nor footer must be an element; std::get below would throw otherwise.
    if (const auto *header = std::get_if<StreamHeader>(&object)) {
        QString out = QStringLiteral("header");
        for (const auto &attribute : header->attributes)
            out += u' ' + attribute.name + u'=' + attribute.value;
        return out.toStdString();
    }
    if (std::holds_alternative<StreamFooter>(object))
        return "footer";
    return std::get<StreamElement>(object).element().toString().toStdString();
}

// Keeps the order in which the parser returned the objects, since the tests compare that as well.
std::vector<std::string> describe(const std::vector<StreamObject> &objects) {
    std::vector<std::string> out;
    for (const auto &object : objects)
        out.push_back(describe(object));
    return out;
}

// The result refers into the vector, so callers keep the fed objects in a variable. With an empty
// vector, at() throws instead of reading past its end.
const StreamElement &onlyElement(const std::vector<StreamObject> &objects) {
    EXPECT_EQ(objects.size(), 1u);
    return std::get<StreamElement>(objects.at(0));
}

// Creating one makes its logger the current one, which is how the parser's messages end up in
// these lines.
struct CapturedLog {
    std::vector<std::string> lines;
    Log log{[this](std::string_view line) { lines.emplace_back(line); }};
};

// Pieces fed in order, and what each one must return.
struct FeedCase {
    // Also used as the GoogleTest parameter name, so it must be unique within its table and made
    // of letters, digits and underscores.
    const char *name;
    std::vector<std::string> pieces;
    // One list for each piece; an empty list means that the piece completed nothing.
    std::vector<std::vector<std::string>> expected;
};

// Lets GoogleTest show the scenario's name in a failure instead of the raw bytes of the struct.
void PrintTo(const FeedCase &scenario, std::ostream *out) { *out << scenario.name; }

class StreamParserFeed : public testing::TestWithParam<FeedCase> {};

TEST_P(StreamParserFeed, ReturnsWhatEachPieceCompletes) {
    const FeedCase &scenario = GetParam();
    // The loop indexes both lists together, so a missing entry must stop the test here.
    ASSERT_EQ(scenario.pieces.size(), scenario.expected.size());
    // One parser takes all the pieces, so what one leaves unfinished is carried into the next.
    StreamParser parser;
    for (std::size_t i = 0; i < scenario.pieces.size(); ++i)
        EXPECT_EQ(describe(feed(parser, scenario.pieces[i])), scenario.expected[i]) << "piece " << i;
}

// Long enough to make the first piece of its scenario far larger than the one that completes it.
const std::string kLongText(20000, 'x');

// Within one piece, headers and footers are returned ahead of elements, whatever their order in
// the text: "<message/></stream:stream>" gives the footer first. The XML declaration yields no
// object, and a second stream header starts the stream anew without an end tag. The open and close
// frames of WebSocket are plain elements, not headers and footers. A stream start tag without
// attributes is returned as a footer, and the end tag after it then adds nothing.
INSTANTIATE_TEST_SUITE_P(
    StreamParser, StreamParserFeed,
    testing::Values(
        FeedCase{"ElementSplitOverThreePieces",
                 {"<message to='a@b'><bo", "dy>hi</body", "></message>"},
                 {{}, {}, {"<message to=\"a@b\"><body>hi</body></message>"}}},
        FeedCase{"TwoElementsInOnePieceInOrder",
                 {"<presence/><message><body>x</body></message>"},
                 {{"<presence/>", "<message><body>x</body></message>"}}},
        FeedCase{"LargeElementCompletedByASmallPiece",
                 {"<body>" + kLongText, "</body>"},
                 {{}, {"<body>" + kLongText + "</body>"}}},
        FeedCase{"WebSocketFrames",
                 {"<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' to='example.com' version='1.0'/>",
                  "<close xmlns='urn:ietf:params:xml:ns:xmpp-framing'/>"},
                 {{"<open xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\" to=\"example.com\" version=\"1.0\"/>"},
                  {"<close xmlns=\"urn:ietf:params:xml:ns:xmpp-framing\"/>"}}},
        FeedCase{"Rfc6120HeaderThenFeatures",
                 {"<?xml version='1.0'?>" + kStreamHeader + "<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>",
                  "</stream:features>"},
                 {{kHeaderText},
                  {"<stream:features><bind xmlns=\"urn:ietf:params:xml:ns:xmpp-bind\"/></stream:features>"}}},
        FeedCase{"HeadersAndFootersComeBeforeElements",
                 {kStreamHeader, "\n <message/> \n</stream:stream>"},
                 {{kHeaderText}, {"footer", "<message/>"}}},
        FeedCase{"WhiteSpaceBetweenElementsYieldsNothing", {" ", "\n", "\t <r/> "}, {{}, {}, {"<r/>"}}},
        FeedCase{"StreamRestartWithDeclaration",
                 {kStreamHeader, "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>",
                  "<?xml version='1.0'?>" + kStreamHeader, "<stream:features/></stream:stream>"},
                 {{kHeaderText},
                  {"<success xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>"},
                  {kHeaderText},
                  {"footer", "<stream:features/>"}}},
        FeedCase{"DeclarationSplitOverPieces",
                 {"<?xml vers", "ion='1.0'?", "><stream:stream version='1.0'>"},
                 {{}, {}, {"header version=1.0"}}},
        FeedCase{"StreamEndWithoutItsStartTag",
                 {"<message/></stream:stream><presence/>", "</stream:stream>"},
                 {{"footer", "<message/>", "<presence/>"}, {"footer"}}},
        FeedCase{"StartTagWithoutAttributesOnlyEndsTheStream",
                 {"<stream:stream>", "<message/></stream:stream>"},
                 {{"footer"}, {"<message/>"}}}),
    [](const testing::TestParamInfo<FeedCase> &info) { return std::string(info.param.name); });

TEST(StreamParser, DecodesEntitiesAndCharacterReferences) {
    StreamParser parser;
    // Within CDATA the markup characters are plain text, while the references &#x41; and &#66;
    // become "A" and "B".
    const auto objects = feed(parser, "<body a='&lt;&amp;&quot;&apos;&gt;'>&lt;b&gt; &amp; &#x41;&#66; <![CDATA[<&>]]></body>");
    const XmlElement &body = onlyElement(objects).element();
    EXPECT_EQ(body.attribute(u"a"), "<&\"'>");
    EXPECT_EQ(body.innerText(), "<b> & AB <&>");
}

TEST(StreamParser, KeepsMultiByteCharactersSplitBetweenPieces) {
    const std::string text = "\xd0\xbf\xd1\x80\xd0\xb8 \xf0\x9f\x98\x80"; // "при 😀"
    // The first cut leaves the lead byte D1 at the end of a piece with 80 opening the next; the
    // second leaves F0 before 9F 98 80. Decoding each piece by itself would damage both
    // characters.
    const std::string frame = "<body lang='\xd1\x80\xd1\x83'>" + text + "</body>";
    // Cut inside the two-byte "р" of the attribute and inside the four-byte emoji.
    const std::size_t cuts[] = {frame.find("\x80\xd1\x83"), frame.find("\x9f\x98")};
    StreamParser parser;
    EXPECT_TRUE(feed(parser, frame.substr(0, cuts[0])).empty());
    EXPECT_TRUE(feed(parser, frame.substr(cuts[0], cuts[1] - cuts[0])).empty());
    const auto objects = feed(parser, frame.substr(cuts[1]));
    const XmlElement &body = onlyElement(objects).element();
    EXPECT_EQ(body.innerText(), QString::fromUtf8(text.data()));
    EXPECT_EQ(body.attribute(u"lang"), QString::fromUtf8("\xd1\x80\xd1\x83"));

    // Text handed in as QString arrives the same way.
    const auto fromText = parser.feed(QString::fromUtf8(frame.data()));
    // The same parser is used again, so this also shows that nothing of the split frame was left
    // behind.
    EXPECT_EQ(onlyElement(fromText), onlyElement(objects));
}

TEST(StreamParser, KeepsAttributesInDocumentOrderWithQualifiedNames) {
    StreamParser parser;
    // The order is deliberately not alphabetical, so sorted attributes would be noticed.
    const auto header = feed(parser, "<stream:stream xml:lang='en' version='1.0' id='z' from='a'>");
    ASSERT_EQ(header.size(), 1u);
    const auto &attributes = std::get<StreamHeader>(header[0]).attributes;
    // The indexing below needs this count, so a mismatch has to end the test.
    ASSERT_EQ(attributes.size(), 4u);
    EXPECT_EQ(attributes[0].name, "xml:lang");
    EXPECT_EQ(attributes[3].name, "from");
    EXPECT_EQ(std::get<StreamHeader>(header[0]).attribute(u"version"), "1.0");

    const auto element = feed(parser, "<iq type='result' id='1' from='x' to='y' xml:lang='ru'/>");
    QStringList names;
    for (const auto &attribute : onlyElement(element).element().attributes())
        names << attribute.name;
    EXPECT_EQ(names, QStringList({"type", "id", "from", "to", "xml:lang"}));
}

TEST(StreamParser, ChildrenOfTheStreamResolveItsNamespacesThroughTheirParent) {
    StreamParser parser;
    feed(parser, kStreamHeader);
    const auto objects = feed(parser, "<stream:features/><message><body>hi</body></message>");
    ASSERT_EQ(objects.size(), 2u);
    const XmlElement &features = std::get<StreamElement>(objects[0]).element();
    // The "stream" prefix is declared only in the stream's start tag, so it can be resolved only
    // through the parent.
    EXPECT_EQ(features.namespaceUri(), "http://etherx.jabber.org/streams");
    ASSERT_NE(features.parent(), nullptr);
    EXPECT_EQ(features.parent()->qualifiedName(), "stream:stream");
    // The parent is the bare start tag: no sibling elements pile up in it.
    EXPECT_EQ(features.parent()->children().size(), 1u);

    const StreamElement copy = std::get<StreamElement>(objects[1]);
    // The default namespace is found two levels up, from body through message to the stream's
    // start tag, and this works from a copy of the element too.
    EXPECT_EQ(copy.element().firstChild(u"body")->namespaceUri(), "jabber:client");

    // After the stream ends, elements stand alone again.
    feed(parser, "</stream:stream>");
    const auto frame = feed(parser, "<message/>");
    EXPECT_EQ(onlyElement(frame).element().parent(), nullptr);
    // Neither the element nor a parent declares a namespace now, so there is no value at all, as
    // opposed to an empty one.
    EXPECT_FALSE(onlyElement(frame).element().namespaceUri().has_value());
}

TEST(StreamParser, ResetDiscardsUnfinishedInput) {
    StreamParser parser;
    feed(parser, kStreamHeader + "<message><body>half");
    // Drops the open elements and the stream's start tag alike, so the next element needs no new
    // header.
    parser.reset();
    // Were the message still open, the presence would become its child.
    EXPECT_EQ(describe(feed(parser, "<presence/>")), std::vector<std::string>{"<presence/>"});
}

// Input the stream cannot carry: the pieces before the last are fine, the
// last one fails.
struct BadCase {
    const char *name;
    std::vector<std::string> pieces;
    Reason reason;
    // Default limits, unless a case sets smaller ones to reach the boundary with little input.
    StreamParserLimits limits = {};
};

void PrintTo(const BadCase &scenario, std::ostream *out) { *out << scenario.name; }

class StreamParserBadInput : public testing::TestWithParam<BadCase> {};

// Follows one failure through its stages: the last piece throws with the expected reason and logs
// one line, valid input is then refused as Stopped, and after a reset the same input is parsed
// normally.
TEST_P(StreamParserBadInput, IsALoggedErrorThatEndsTheStreamUntilReset) {
    const BadCase &scenario = GetParam();
    // Must exist before the parser fails, so that it is the current logger when the error is
    // written.
    CapturedLog captured;
    StreamParser parser(scenario.limits);
    // These pieces are fed outside the try block, so an early failure is not mistaken for the
    // expected one. Writing i + 1 keeps the unsigned arithmetic from wrapping on an empty list.
    for (std::size_t i = 0; i + 1 < scenario.pieces.size(); ++i)
        feed(parser, scenario.pieces[i]);
    try {
        feed(parser, scenario.pieces.back());
        FAIL() << "no exception";
    } catch (const StreamParseException &error) {
        EXPECT_EQ(error.reason(), scenario.reason) << error.what();
        // The error is logged once, and the earlier pieces have logged nothing.
        ASSERT_EQ(captured.lines.size(), 1u);
        EXPECT_NE(captured.lines[0].find("[STANZA_RX] " + error.message().toStdString()), std::string::npos);
    }

    try {
        feed(parser, "<presence/>");
        FAIL() << "input accepted after the failure";
    } catch (const StreamParseException &error) {
        // The later error does not repeat the first reason, so callers can tell the original
        // failure from its consequences.
        EXPECT_EQ(error.reason(), Reason::Stopped);
    }

    parser.reset();
    EXPECT_EQ(describe(feed(parser, "<presence/>")), std::vector<std::string>{"<presence/>"});
}

// The tags are left open, since the depth limit has to act while the elements are still being
// opened.
std::string nested(int depth) {
    std::string out;
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    return out;
}

// The two tags take 7 bytes, so a size of 64 means 57 letters. A size below 7 would wrap around to
// a huge length.
std::string elementOfSize(std::size_t bytes) { return "<a>" + std::string(bytes - 7, 'x') + "</a>"; }

// The limit cases lie just past the boundary where that matters: four levels against three, or the
// stream's start tag plus three nested elements, and 65 bytes against 64. The unfinished element
// holds 43 bytes after its second piece and 83 after the third, so it fails without an end tag in
// sight. The huge start tag is never closed either, which shows that the size is checked before a
// tag is complete. DepthBomb runs under the default limits, with a long stretch of white space
// ahead of the nesting.
INSTANTIATE_TEST_SUITE_P(
    StreamParser, StreamParserBadInput,
    testing::Values(
        BadCase{"MismatchedTag", {"<message><body>x</message>"}, Reason::MalformedXml},
        BadCase{"StrayEndTag", {kStreamHeader, "</message>"}, Reason::MalformedXml},
        BadCase{"NotUtf8", {"<body>\xff</body>"}, Reason::MalformedXml},
        BadCase{"UndefinedEntity", {"<body>&lol9;</body>"}, Reason::MalformedXml},
        BadCase{"DeclarationInsideAnElement", {"<message><?xml version='1.0'?></message>"}, Reason::MalformedXml},
        BadCase{"EntityExpansionBomb",
                {"<?xml version='1.0'?><!DOCTYPE lolz [<!ENTITY lol 'lol'><!ENTITY lol2 '&lol;&lol;'>]><lolz>&lol2;</lolz>"},
                Reason::RestrictedXml},
        BadCase{"DoctypeInsideTheStream", {kStreamHeader, "<!DOCTYPE x>"}, Reason::RestrictedXml},
        BadCase{"ProcessingInstruction", {"<message><?php echo 1; ?></message>"}, Reason::RestrictedXml},
        BadCase{"ProcessingInstructionBetweenElements", {"<presence/>", "<?xml-stylesheet href='x'?>"},
                Reason::RestrictedXml},
        BadCase{"Comment", {kStreamHeader, "<!-- hello -->"}, Reason::RestrictedXml},
        BadCase{"DepthBomb", {std::string(300000, ' ') + nested(100000)}, Reason::TooDeep},
        BadCase{"OneLevelTooDeep", {nested(4)}, Reason::TooDeep, {.maxDepth = 3}},
        BadCase{"StreamRootCountsTowardsDepth", {"<stream:stream version='1.0'>", nested(3)}, Reason::TooDeep,
                {.maxDepth = 3}},
        BadCase{"OneByteTooLarge", {elementOfSize(65)}, Reason::TooLarge, {.maxElementBytes = 64}},
        BadCase{"UnfinishedElementGrowsTooLarge", {"<a>", std::string(40, 'x'), std::string(40, 'x')},
                Reason::TooLarge, {.maxElementBytes = 64}},
        BadCase{"HugeStartTag", {"<a b='" + std::string(1 << 20, 'x')}, Reason::TooLarge,
                {.maxElementBytes = 64 * 1024}}),
    [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

TEST(StreamParser, LimitsBoundEachTopLevelElementAndAreInclusive) {
    StreamParser parser({.maxDepth = 3, .maxElementBytes = 64});
    // Three levels with a limit of three: the limit itself is still allowed.
    EXPECT_EQ(feed(parser, "<a><b><c/></b></a>").size(), 1u);
    // White space before an element and its neighbours in the piece do not count.
    std::string many = "   " + elementOfSize(64);
    for (int i = 0; i < 1000; ++i)
        many += "<presence/>";
    // The thousand short elements make up 11000 bytes in one piece, far over 64, so the limit
    // applies to each element and not to the piece. The result counts them and the 64-byte
    // element.
    EXPECT_EQ(feed(parser, many).size(), 1001u);
    // Byte by byte, the exact size still fits.
    const std::string exact = elementOfSize(64);
    std::size_t completed = 0;
    // Sixty-four pieces of one byte each: bytes already counted in one call must not be counted
    // again in the next.
    for (char byte : exact)
        completed += feed(parser, std::string_view(&byte, 1)).size();
    EXPECT_EQ(completed, 1u);
}

TEST(StreamParser, AFailureKeepsWhatThePieceCompletedBeforeIt) {
    // Receives the line that the failure below logs.
    CapturedLog captured;
    StreamParser parser;
    feed(parser, kStreamHeader);
    try {
        feed(parser, "<presence/><message/>\n<!-- x -->");
        FAIL() << "no exception";
    } catch (const StreamParseException &error) {
        // feed throws instead of returning, so the exception is the only way for the two finished
        // elements to reach the caller.
        EXPECT_EQ(describe(error.completed()), (std::vector<std::string>{"<presence/>", "<message/>"}));
    }
}

} // namespace
