/*
 * Follows archived messages and query answers through the stanza layer. The first tests read and
 * write a result by itself; later ones wrap it in a message or an IQ and look for it among the
 * recognised payloads. What is not recognised, or cannot be read, ends up in the message's
 * extensions instead. Two shared constants hold the sample XML, one nested in the other, and the
 * tests compare against their exact text. Reading from a tree that is given away is held to the
 * same outcome as reading from one that is kept.
 */
#include "vexal/plugins/mam/mam_result.h"

#include "vexal/plugins/mam/mam.h"
#include "vexal/plugins/mam/mam_fin.h"
#include "vexal/plugins/mam/mam_metadata.h"
#include "vexal/plugins/mam/mam_query.h"
#include "vexal/plugins/sid/stanza_id.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

// Its attributes and children stand in the order the writer uses, since the round trip compares
// the text exactly.
const QString kArchivedMessage =
    R"(<message xmlns="jabber:client" id="162BEBB1" type="chat" from="witch@shakespeare.lit/cauldron" )"
    R"(to="macbeth@shakespeare.lit"><body>Hail to thee</body>)"
    R"(<origin-id xmlns="urn:xmpp:sid:0" id="de305d54-75b4-431b-adb2-eb6b9e546014"/></message>)";

// Embeds kArchivedMessage, so it has to be defined after it: constants in one source file are
// initialised from top to bottom, and the reverse order would read a string that is not built yet.
const QString kResult = R"(<result xmlns="urn:xmpp:mam:2" queryid="f27" id="28482-98726-73623">)"
                        R"(<forwarded xmlns="urn:xmpp:forward:0">)"
                        R"(<delay xmlns="urn:xmpp:delay" stamp="2010-07-10T23:08:25Z"/>)" +
                        kArchivedMessage + R"(</forwarded></result>)";

TEST(MAMResult, RoundTripsAnArchivedMessage) {
    const MAMResult result = MAMResult::fromXml(XmlDocument::parse(kResult));
    EXPECT_EQ(result.queryid, "f27");
    EXPECT_EQ(result.id, "28482-98726-73623");
    // Each level is optional, so all of them are checked before the lines below dereference them.
    ASSERT_TRUE(result.forwarded && result.forwarded->delay && result.forwarded->message);
    EXPECT_EQ(result.forwarded->delay->stamp, "2010-07-10T23:08:25Z");
    EXPECT_EQ(result.forwarded->message->body, "Hail to thee");
    // from is parsed into an address, and bare() drops the resource: "/cauldron" is gone.
    EXPECT_EQ(result.forwarded->message->from->bare(), "witch@shakespeare.lit");
    EXPECT_EQ(result.toXmlString(), kResult);
}

// The bare forwarded element inherits the archive namespace and is passed over without an error,
// while the id next to it is still read.
TEST(MAMResult, IgnoresAForwardedChildWithoutItsOwnNamespace) {
    const MAMResult result = MAMResult::fromXml(XmlDocument::parse(
        R"(<result xmlns="urn:xmpp:mam:2" id="1"><forwarded><message><body>x</body></message></forwarded></result>)"));
    EXPECT_EQ(result.id, "1");
    EXPECT_FALSE(result.queryid.has_value());
    EXPECT_FALSE(result.forwarded.has_value());
}

// The ids are set but empty, and they are written like unset ones, so no queryid="" appears.
TEST(MAMResult, LeavesOutEmptyIds) {
    MAMResult result;
    result.queryid = QString();
    result.id = QString();
    EXPECT_EQ(result.toXmlString(), R"(<result xmlns="urn:xmpp:mam:2"/>)");
}

// Each name equals the tag the type is written with.
TEST(MAMNames, NameEachKind) {
    EXPECT_EQ(RSMSet().name(), "set");
    EXPECT_EQ(MAMQuery().name(), "query");
    EXPECT_EQ(MAMFin().name(), "fin");
    EXPECT_EQ(MAMMetadata().name(), "metadata");
    EXPECT_EQ(MAMResult().name(), "result");
}

TEST(MAMResult, ArrivesAsAPayloadOfAMessageWithTheInnerPayloadsRecognised) {
    const Message message = Message::fromXml(XmlDocument::parse(
        R"(<message xmlns="jabber:client" id="aeb213" to="juliet@capulet.lit/balcony">)" + kResult +
        R"(</message>)"));
    // get returns the payloads of the requested type as a list, so a message without one gives an
    // empty list and not an error.
    const auto results = message.get<MAMResult>();
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]->forwarded && results[0]->forwarded->message);
    const Message &archived = *results[0]->forwarded->message;
    ASSERT_EQ(archived.payloads.size(), 1u);
    // origin-id has to be recognised inside the archived message too. If it were not, it would
    // show up in extensions, which the next line rules out.
    EXPECT_EQ(archived.payloads[0]->name(), "origin-id");
    EXPECT_TRUE(archived.extensions.empty());
}

// The inbound path reads each stanza from a tree it owns and may take parts
// of it over; what it reads must not differ from reading a copy.
TEST(MAMResult, ReadsTheSameFromATreeItTakesOverAsFromACopy) {
    const QString custom = R"(<custom xmlns="x:custom" level="2">kept</custom>)";
    // Builds a result whose archived message has the given sender and one custom child.
    const auto archived = [&](const QString &from) {
        return R"(<result xmlns="urn:xmpp:mam:2" id="r1"><forwarded xmlns="urn:xmpp:forward:0">)"
               R"(<delay xmlns="urn:xmpp:delay" stamp="2010-07-10T23:08:25Z"/>)"
               R"(<message xmlns="jabber:client" from=")" + from + R"("><body>Hi</body>)" + custom +
               R"(</message></forwarded></result>)";
    };
    // The first sender is a valid address. The second cannot be read, so the archived message
    // fails after reading has begun, which is where a tree that was partly taken over could lose
    // content.
    for (const QString &from : {QStringLiteral("witch@shakespeare.lit/cauldron"), QStringLiteral("@no-local")}) {
        SCOPED_TRACE(from.toStdString());
        const XmlElement tree = XmlDocument::parse(R"(<message xmlns="jabber:client" id="m1">)" + archived(from) +
                                                   R"(<active xmlns="http://jabber.org/protocol/chatstates"/></message>)");
        const Message copied = Message::fromXml(tree);
        // The tree is copied first because the move below may leave it changed, while the copied
        // read needs it whole.
        XmlElement owned = tree;
        const Message taken = Message::fromXml(std::move(owned));
        // Equal text alone could hide content that is held differently, so the extensions are
        // compared one by one as well.
        EXPECT_EQ(taken.toXmlString(), copied.toXmlString());
        ASSERT_EQ(taken.extensions.size(), copied.extensions.size());
        for (std::size_t i = 0; i < taken.extensions.size(); ++i)
            EXPECT_EQ(taken.extensions[i].element, copied.extensions[i].element);
    }
}

// The bad sender does not make the outer message throw. The result is not offered as a payload and
// is kept as one extension.
TEST(MAMResult, AnArchivedMessageThatCannotBeReadLeavesTheWholeResultAsAnExtension) {
    const QString result = R"(<result xmlns="urn:xmpp:mam:2" id="r1"><forwarded xmlns="urn:xmpp:forward:0">)"
                           R"(<message xmlns="jabber:client" from="@no-local"><body>Hi</body>)"
                           R"(<custom xmlns="x:custom" level="2">kept</custom></message></forwarded></result>)";
    const Message message =
        Message::fromXml(XmlDocument::parse(R"(<message xmlns="jabber:client">)" + result + R"(</message>)"));
    EXPECT_TRUE(message.get<MAMResult>().empty());
    ASSERT_EQ(message.extensions.size(), 1u);
    ASSERT_TRUE(message.extensions[0].element);
    // The exact text shows that the body and the custom child are still there, although reading of
    // the inner message was attempted.
    EXPECT_EQ(message.extensions[0].element->toString(), result);
}

TEST(MAMFin, IsThePayloadOfTheQueryResult) {
    const IQ iq = IQ::fromXml(XmlDocument::parse(
        R"(<iq xmlns="jabber:client" id="q29309" type="result"><fin xmlns="urn:xmpp:mam:2" complete="true">)"
        R"(<set xmlns="http://jabber.org/protocol/rsm"><last>09af3-cc343-b409f</last></set></fin></iq>)"));
    // The cast gives null when the payload was read as another type, so it is asserted before use.
    const auto fin = std::dynamic_pointer_cast<MAMFin>(iq.payload);
    ASSERT_TRUE(fin);
    EXPECT_TRUE(fin->complete);
    EXPECT_EQ(fin->set->last, "09af3-cc343-b409f");
}

TEST(MAMQuery, RoundTripsThroughAnIQ) {
    IQ iq(true);
    iq.type = QStringLiteral("set");
    auto query = std::make_shared<MAMQuery>();
    query->set = RSMSet();
    query->set->max = 50;
    query->form = MAM::createFilter(std::nullopt, QStringLiteral("romeo@montague.lit"));
    iq.payload = query;
    const IQ read = IQ::fromXml(iq.toXml());
    ASSERT_TRUE(std::dynamic_pointer_cast<MAMQuery>(read.payload));
    // Comparing the full text also covers the id, the type, the form and the set, none of which is
    // checked separately.
    EXPECT_EQ(read.toXmlString(), iq.toXmlString());
}

} // namespace
