/*
 * Checks the wrapper that carries a message together with the delay describing when it was sent.
 * The shared literal is parsed by Forwarded::fromXml, which in turn yields the delay and the whole
 * message with its own payloads and extensions. The other cases cover repeated and foreign
 * children and a wrapper that is empty or holds only a message.
 */
#include "vexal/plugins/forward/forwarded.h"

#include "vexal/plugins/sid/origin_id.h"
#include "vexal/plugins/sid/stanza_id.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

// A carbon-style forward of a message sent from another device.
const QString kForwarded =
    R"(<forwarded xmlns="urn:xmpp:forward:0">)"
    R"(<delay xmlns="urn:xmpp:delay" stamp="2026-02-14T09:30:00.250Z"/>)"
    R"(<message xmlns="jabber:client" id="0a1b" type="chat" from="juliet@capulet.lit/phone" to="romeo@montague.lit">)"
    R"(<subject>Tonight</subject><body>Meet me at the balcony</body><thread>t-7</thread>)"
    R"(<stanza-id xmlns="urn:xmpp:sid:0" id="5f3dbc5e" by="juliet@capulet.lit"/>)"
    R"(<origin-id xmlns="urn:xmpp:sid:0" id="0a1b"/>)"
    R"(<x xmlns="urn:example:unknown" level="2"><y>z</y></x>)"
    R"(</message></forwarded>)";

TEST(Forwarded, RoundTripsADelayedMessage) {
    const Forwarded forwarded = Forwarded::fromXml(XmlDocument::parse(kForwarded));
    // Both members are optional and are dereferenced below, so the test has to stop here if either
    // is missing.
    ASSERT_TRUE(forwarded.delay && forwarded.message);
    EXPECT_EQ(forwarded.delay->stamp, "2026-02-14T09:30:00.250Z");
    const Message &message = *forwarded.message;
    EXPECT_EQ(message.id, "0a1b");
    EXPECT_EQ(message.subject, "Tonight");
    EXPECT_EQ(message.body, "Meet me at the balcony");
    EXPECT_EQ(message.thread, "t-7");
    EXPECT_EQ(message.to->bare(), "romeo@montague.lit");
    // Plain string equality covers the nested message too, including the typed ids and the unknown
    // x element with its child.
    EXPECT_EQ(forwarded.toXmlString(), kForwarded);
    EXPECT_EQ(forwarded.name(), "forwarded");
}

TEST(Forwarded, TakesTheLastDelayAndMessageByLocalNameAndIgnoresTheRest) {
    // The first delay inherits the forward namespace and the second has a prefix. The later one
    // replaces the earlier, and the prefix does not stop it from being matched. The note between
    // them causes no error.
    const Forwarded forwarded = Forwarded::fromXml(XmlDocument::parse(
        R"(<forwarded xmlns="urn:xmpp:forward:0"><delay stamp="first"/><message><body>one</body></message>)"
        R"(<note>ignored</note><d:delay xmlns:d="urn:xmpp:delay" stamp="second"/>)"
        R"(<message><body>two</body></message></forwarded>)"));
    ASSERT_TRUE(forwarded.delay && forwarded.message);
    EXPECT_EQ(forwarded.delay->stamp, "second");
    EXPECT_EQ(forwarded.message->body, "two");
}

TEST(Forwarded, WritesOnlyWhatItHolds) {
    EXPECT_EQ(Forwarded().toXmlString(), R"(<forwarded xmlns="urn:xmpp:forward:0"/>)");
    // With no delay set, the message is written alone, without an empty delay element before it.
    Forwarded onlyMessage;
    onlyMessage.message = Message(QStringLiteral("hi"));
    EXPECT_EQ(onlyMessage.toXmlString(),
              R"(<forwarded xmlns="urn:xmpp:forward:0"><message><body>hi</body></message></forwarded>)");
}

TEST(Forwarded, KeepsUnknownChildrenOfTheMessageAsExtensions) {
    const Forwarded forwarded = Forwarded::fromXml(XmlDocument::parse(kForwarded));
    const auto &extensions = forwarded.message->extensions;
    // Calling back on an empty vector is undefined, hence the assertion first.
    ASSERT_FALSE(extensions.empty());
    EXPECT_EQ(extensions.back().name, "x");
    EXPECT_EQ(extensions.back().attribute(u"level"), "2");
}

TEST(Forwarded, ReadsTheMessageWithItsPayloads) {
    const Forwarded forwarded = Forwarded::fromXml(XmlDocument::parse(kForwarded));
    const Message &message = *forwarded.message;
    // Lookup by type gives a list, so its size is checked before index 0 is used.
    ASSERT_EQ(message.get<StanzaID>().size(), 1u);
    EXPECT_EQ(message.get<StanzaID>()[0]->id, "5f3dbc5e");
    EXPECT_EQ(message.get<StanzaID>()[0]->by->bare(), "juliet@capulet.lit");
    ASSERT_EQ(message.get<OriginID>().size(), 1u);
    EXPECT_EQ(message.get<OriginID>()[0]->id, "0a1b");
    // The message has three namespaced children, but stanza-id and origin-id became typed
    // payloads, which leaves x as the only extension.
    ASSERT_EQ(message.extensions.size(), 1u);
    EXPECT_EQ(message.extensions[0].name, "x");
}

} // namespace
