/*
 * Checks how a delay stanza is read from XML and written back. The cases parse a literal, pass it
 * to DelayStanza::fromXml and compare the fields or the written text, while the last one goes
 * through Message::fromXml to see which children become typed payloads. The stamp is handled as
 * plain text, so even one that is no date has to survive.
 */
#include "vexal/plugins/delay/delay_stanza.h"

#include "vexal/jid/jabber_id_exception.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(DelayStanza, RoundTripsTheStampTextUnchanged) {
    for (const char *text : {
             R"(<delay xmlns="urn:xmpp:delay" from="capulet.com" stamp="2002-09-10T23:08:25+02:00">Offline Storage</delay>)",
             R"(<delay xmlns="urn:xmpp:delay" from="juliet@capulet.com/balcony" stamp="2002-09-10T23:08:25.123Z"/>)",
             R"(<delay xmlns="urn:xmpp:delay" stamp="not a date"/>)",
             R"(<delay xmlns="urn:xmpp:delay"/>)",
         }) {
        SCOPED_TRACE(text);
        // Plain string comparison: the offset or milliseconds in the stamp, the attribute order
        // and the self-closing form without text all have to match.
        EXPECT_EQ(DelayStanza::fromXml(XmlDocument::parse(QString::fromUtf8(text))).toXmlString(),
                  QString::fromUtf8(text));
    }
}

TEST(DelayStanza, ReadsItsFields) {
    const DelayStanza delay = DelayStanza::fromXml(XmlDocument::parse(
        R"(<delay xmlns="urn:xmpp:delay" from="Juliet@Capulet.com/balcony" stamp="2002-09-10T23:08:25+02:00">)"
        R"(Offline Storage</delay>)"));
    ASSERT_TRUE(delay.from.has_value());
    // Split, not prepared: the case is kept as received.
    EXPECT_EQ(delay.from->bare(), "Juliet@Capulet.com");
    EXPECT_EQ(delay.from->resource(), "balcony");
    EXPECT_EQ(delay.stamp, "2002-09-10T23:08:25+02:00");
    EXPECT_EQ(delay.text, "Offline Storage");
    EXPECT_EQ(delay.name(), "delay");
}

TEST(DelayStanza, LeavesOutAnEmptyStampAndText) {
    DelayStanza delay;
    delay.stamp = QString();
    EXPECT_EQ(delay.toXmlString(), R"(<delay xmlns="urn:xmpp:delay"/>)");
}

TEST(DelayStanza, RejectsAFromThatCannotBeSplit) {
    // An empty from is still present, so it reaches the JID split and throws. A missing one is
    // accepted, as the round-trip cases show.
    EXPECT_THROW(DelayStanza::fromXml(XmlDocument::parse(R"(<delay xmlns="urn:xmpp:delay" from="" stamp="x"/>)")),
                 JabberIDException);
}

TEST(DelayStanza, IsRecognisedInAMessageOnlyWithItsOwnNamespace) {
    const Message own = Message::fromXml(XmlDocument::parse(
        R"(<message xmlns="jabber:client"><body>hi</body>)"
        R"(<delay xmlns="urn:xmpp:delay" stamp="2002-09-10T23:08:25Z"/></message>)"));
    ASSERT_EQ(own.get<DelayStanza>().size(), 1u);
    EXPECT_EQ(own.get<DelayStanza>()[0]->stamp, "2002-09-10T23:08:25Z");

    // This delay has no xmlns of its own and takes urn:xmpp:delay from its parent, yet it has to
    // end up in extensions, not in payloads.
    const Message inherited = Message::fromXml(XmlDocument::parse(
        R"(<message xmlns="urn:xmpp:delay"><delay stamp="2002-09-10T23:08:25Z"/></message>)"));
    EXPECT_TRUE(inherited.payloads.empty());
    EXPECT_EQ(inherited.extensions.size(), 1u);
}

} // namespace
