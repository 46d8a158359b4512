/*
 * Parses inbox results from literal XML, checks the fields they yield and compares the text
 * written back. Reading accepts more than writing produces: two namespaces and two spellings of
 * the query id come in, while one namespace and one spelling go out. Text that is not a decimal
 * number makes the parse throw instead of leaving a field unset or zero.
 */
#include "vexal/plugins/inbox/inbox_result.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

const QString kForwarded = R"(<forwarded xmlns="urn:xmpp:forward:0">)"
                           R"(<delay xmlns="urn:xmpp:delay" stamp="2018-07-10T23:08:25.123456Z"/>)"
                           R"(<message xmlns="jabber:client" id="9e6c5c5a" type="chat" from="romeo@montague.lit/orchard" )"
                           R"(to="juliet@capulet.lit"><body>Hello</body></message></forwarded>)";

TEST(InboxResult, ReadsAConversationAndWritesTheQueryIdAsQueryID) {
    const InboxResult result = InboxResult::fromXml(XmlDocument::parse(
        R"(<result xmlns="urn:xmpp:inbox:1" queryid="b6" jid="romeo@montague.lit" unread="2" id="5">)" + kForwarded +
        R"(<read>false</read><box>inbox</box><archive>false</archive><mute>0</mute></result>)"));
    EXPECT_EQ(result.queryID, "b6");
    EXPECT_EQ(result.jid, "romeo@montague.lit");
    EXPECT_EQ(result.unread, 2);
    EXPECT_EQ(result.id, "5");
    ASSERT_TRUE(result.forwarded && result.forwarded->message);
    EXPECT_EQ(result.forwarded->message->body, "Hello");
    // The read, box, archive and mute children do not survive the trip, so the output closes right
    // after the forwarded part. That part comes back unchanged, down to the microseconds of its
    // stamp.
    EXPECT_EQ(result.toXmlString(),
              R"(<result xmlns="urn:xmpp:inbox:1" queryID="b6" jid="romeo@montague.lit" unread="2" id="5">)" +
                  kForwarded + R"(</result>)");
}

TEST(InboxResult, ReadsTheLegacyNamespaceAndEitherQueryIdSpelling) {
    const InboxResult result = InboxResult::fromXml(XmlDocument::parse(
        R"(<result xmlns="erlang-solutions.com:xmpp:inbox:0" queryID="q1" unread="0"/>)"));
    EXPECT_EQ(result.queryID, "q1");
    EXPECT_EQ(result.unread, 0);
    // Missing attributes stay unset, which keeps them out of the text written below. A count of
    // zero is still written.
    EXPECT_FALSE(result.jid || result.id || result.forwarded);
    EXPECT_EQ(result.toXmlString(), R"(<result xmlns="urn:xmpp:inbox:1" queryID="q1" unread="0"/>)");
}

// An empty unread is a bad number, not a missing one, and mute is checked although it is not
// written back.
TEST(InboxResult, RejectsAnUnreadCountOrMuteThatIsNotDecimal) {
    for (const char *text : {
             R"(<result xmlns="urn:xmpp:inbox:1" unread="two"/>)",
             R"(<result xmlns="urn:xmpp:inbox:1" unread=""/>)",
             R"(<result xmlns="urn:xmpp:inbox:1"><mute>forever</mute></result>)",
         }) {
        SCOPED_TRACE(text);
        EXPECT_THROW(InboxResult::fromXml(XmlDocument::parse(QString::fromUtf8(text))), InvalidNumberError);
    }
}

} // namespace
