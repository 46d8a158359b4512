/*
 * Checks single items and the publish and retract elements that carry them. An item sorts its
 * payload into one of three places: tune and mood have fields of their own, and other recognised
 * payloads go into stanza. A payload that nothing recognises makes reading throw. Writing omits
 * empty attributes and puts tune before mood, whatever order they arrived in. The text form used
 * for printing is separate from the XML and shows "null" for whatever is absent.
 */
#include "vexal/plugins/pubsub/pubsub_item.h"
#include "vexal/plugins/pubsub/pubsub_publish.h"
#include "vexal/plugins/pubsub/pubsub_retract.h"
#include "vexal/plugins/vcard/vcard4.h"
#include "vexal/stanza/decimal.h"
#include "vexal/vexal_internal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::PubSubItem;
using vexal::PubSubPublish;
using vexal::PubSubRetract;
using vexal::testing::parseXml;
using vexal::testing::xml;

namespace {

TEST(PubSubItem, RoundTripsTuneAndMoodItems) {
    // The samples cover an item with a publisher, one without, and one with neither attributes nor
    // payload, which is valid and not an error.
    const char16_t *texts[] = {
        uR"(<item id="bffe6584-0f9c-11dc-84ba-001143d5d5db" publisher="romeo@montague.lit">
              <tune xmlns="http://jabber.org/protocol/tune"><artist>Yes</artist><length>686</length></tune>
            </item>)",
        uR"(<item id="current">
              <mood xmlns="http://jabber.org/protocol/mood"><annoyed/><text>curse my nurse!</text></mood>
            </item>)",
        u"<item/>",
    };
    for (const char16_t *text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(xml(PubSubItem::fromXml(parseXml(text)).toXml()), xml(parseXml(text)));
    }
}

// The mood is accepted despite its foreign namespace and is written back with the standard one, so
// the original namespace is lost. It came first in the input but is written after the tune.
TEST(PubSubItem, ReadsTuneAndMoodByLocalNameAndWritesThemFirst) {
    const PubSubItem item = PubSubItem::fromXml(parseXml(uR"(
        <item id="current">
          <mood xmlns="urn:example:elsewhere"><happy/></mood>
          <tune xmlns="http://jabber.org/protocol/tune"><title>Roundabout</title></tune>
        </item>)"));

    ASSERT_TRUE(item.mood && item.tune);
    EXPECT_EQ(item.mood->value, "happy");
    EXPECT_EQ(item.tune->title, "Roundabout");
    // A tune or mood does not fill stanza as well; otherwise it would be written twice.
    EXPECT_EQ(item.stanza, nullptr);
    EXPECT_EQ(item.toXml().toString(), "<item id=\"current\">"
                                  "<tune xmlns=\"http://jabber.org/protocol/tune\"><title>Roundabout</title></tune>"
                                  "<mood xmlns=\"http://jabber.org/protocol/mood\"><happy/></mood>"
                                  "</item>");
}

TEST(PubSubItem, FailsOnAPayloadNobodyRecognises) {
    const auto text = parseXml(uR"(
        <item id="current"><public-keys xmlns="urn:xmpp:openpgp:0">mQINBF...</public-keys></item>)");
    // A plain catch is used because the code and the message of the error are checked too. FAIL
    // covers the case where nothing is thrown, which would otherwise pass unnoticed.
    try {
        PubSubItem::fromXml(text);
        FAIL() << "an unrecognised payload must fail the item";
    } catch (const vexal::VexalInternalException &error) {
        // The code and the message are compared exactly, with the namespace in braces before the
        // tag name, so changing either breaks this test.
        EXPECT_EQ(error.code(), "STANZA_NOT_FOUND");
        EXPECT_EQ(error.message(),
                  "Unable to find public-keys stanza for XML tag: {urn:xmpp:openpgp:0}public-keys");
    }
    // A malformed tune is not a library failure and is not hidden either.
    EXPECT_THROW(PubSubItem::fromXml(parseXml(u"<item><tune><length>long</length></tune></item>")),
                 vexal::InvalidNumberError);
}

TEST(PubSubItem, ReadsARecognisedPayloadIntoStanza) {
    const auto text = parseXml(uR"(
        <item id="current">
          <vcard xmlns="urn:ietf:params:xml:ns:vcard-4.0"><fn><text>Juliet</text></fn></vcard>
        </item>)");
    const PubSubItem item = PubSubItem::fromXml(text);
    // This has to hold before the next line dereferences the pointer.
    ASSERT_NE(item.stanza, nullptr);
    EXPECT_EQ(item.stanza->name(), "vcard");
    EXPECT_EQ(xml(item.toXml()), xml(text));
}

TEST(PubSubItem, TextFormPrintsNullForAbsentValues) {
    PubSubItem item;
    item.id = QStringLiteral("current");
    // The mood is optional and has to be created before its value can be set.
    item.mood.emplace();
    item.mood->value = QStringLiteral("happy");
    // The text ends with a space after the closing bracket, and the comparison depends on it. A
    // present mood is printed as its XML.
    EXPECT_EQ(item.toString(), "PubSub Item (id: current, publisher: null, stanza: null, tune: null, "
                               "mood: <mood xmlns=\"http://jabber.org/protocol/mood\"><happy/></mood>) ");

    item.stanza = std::make_shared<vexal::VCard4>();
    // Resetting the mood brings back "null" for it, while the stanza, though it has no content, is
    // printed as an empty vcard element.
    item.mood.reset();
    item.publisher = QStringLiteral("juliet@capulet.lit");
    EXPECT_EQ(item.toString(), "PubSub Item (id: current, publisher: juliet@capulet.lit, "
                               "stanza: <vcard xmlns=\"urn:ietf:params:xml:ns:vcard-4.0\"/>, tune: null, mood: null) ");
}

// Attributes that are set but empty are written like unset ones, so no id="" appears.
TEST(PubSubItem, LeavesOutEmptyAttributes) {
    PubSubItem item;
    item.id = QString();
    item.publisher = QString();
    EXPECT_EQ(item.toXml().toString(), "<item/>");
}

TEST(PubSubPublish, RoundTripsAndKeepsTheLastItem) {
    constexpr char16_t text[] = uR"(
        <publish node="http://jabber.org/protocol/mood">
          <item id="current"><mood xmlns="http://jabber.org/protocol/mood"><happy/></mood></item>
        </publish>)";
    EXPECT_EQ(xml(PubSubPublish::fromXml(parseXml(text)).toXml()), xml(parseXml(text)));

    // One slot holds the item, so a later one replaces the one before: a is dropped and b remains.
    // The missing node stays unset and is not written.
    const PubSubPublish publish = PubSubPublish::fromXml(parseXml(u"<publish><item id='a'/><item id='b'/></publish>"));
    EXPECT_FALSE(publish.node.has_value());
    ASSERT_TRUE(publish.item.has_value());
    EXPECT_EQ(publish.item->id, "b");
    EXPECT_EQ(publish.toXml().toString(), "<publish><item id=\"b\"/></publish>");
}

// The same type serves both forms. In a request the id sits on a nested item; in a notice it sits
// on the retract element itself.
TEST(PubSubRetract, RoundTripsRequestAndNotice) {
    const char16_t *texts[] = {
        // A retraction request.
        uR"(<retract node="princely_musings" notify="true"><item id="ae890ac52d0df67ed7cfdf51b644e901"/></retract>)",
        // A retraction notice inside an event names the item by its id.
        uR"(<retract id="ae890ac52d0df67ed7cfdf51b644e901"/>)",
    };
    for (const char16_t *text : texts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(xml(PubSubRetract::fromXml(parseXml(text)).toXml()), xml(parseXml(text)));
    }

    PubSubRetract retract;
    retract.node = QString();
    // notify is kept as text, so "1" is written back as it was given and is not turned into
    // "true". The empty node set above leaves no attribute.
    retract.notify = QStringLiteral("1");
    EXPECT_EQ(retract.toXml().toString(), "<retract notify=\"1\"/>");
}

} // namespace
