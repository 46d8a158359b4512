/*
 * Checks how a mood is read and written, where the value is the name of a child element and the
 * text is ordinary content. Reading is lenient about namespaces and child order, while writing
 * uses one namespace and one order and refuses values that cannot name an element.
 */
#include "vexal/plugins/mood/mood.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vexal::Mood;
using vexal::testing::parseXml;
using vexal::testing::xml;

namespace {

TEST(Mood, RoundTripsAMoodWithText) {
    constexpr char16_t text[] = uR"(
        <mood xmlns="http://jabber.org/protocol/mood">
          <happy/>
          <text>Yay, the mood spec has been approved!</text>
        </mood>)";
    const Mood mood = Mood::fromXml(parseXml(text));

    EXPECT_EQ(mood.value, "happy");
    EXPECT_EQ(mood.text, "Yay, the mood spec has been approved!");
    EXPECT_EQ(mood.name(), "mood");
    // Both sides go through the same helper, so they are compared in the same form.
    EXPECT_EQ(xml(mood.toXml()), xml(parseXml(text)));
}

TEST(Mood, ReadsChildrenByLocalName) {
    struct Case {
        const char16_t *xml;
        std::optional<QString> value;
        std::optional<QString> text;
    };
    // Unprefixed and prefixed names read alike. When two values are present the later one wins, so
    // happy followed by sad gives sad.
    const Case cases[] = {
        // The value is written first whatever the order read.
        {u"<mood><text>fine &amp; dandy</text><happy/></mood>", "happy", "fine & dandy"},
        {u"<mood><happy/><sad/></mood>", "sad", std::nullopt},
        {u"<m:mood xmlns:m='http://jabber.org/protocol/mood'><m:annoyed/></m:mood>", "annoyed", std::nullopt},
        {u"<mood/>", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.xml).toStdString());
        const Mood mood = Mood::fromXml(parseXml(c.xml));
        EXPECT_EQ(mood.value, c.value);
        EXPECT_EQ(mood.text, c.text);
    }
}

TEST(Mood, WritesValueThenTextAndSkipsEmptyOnes) {
    Mood mood;
    // The fields are set in the opposite order to show that the output does not depend on it. "<3"
    // has to come out as "&lt;3".
    mood.text = QStringLiteral("Long day <3");
    mood.value = QStringLiteral("tired");
    EXPECT_EQ(mood.toXmlString(),
              "<mood xmlns=\"http://jabber.org/protocol/mood\"><tired/><text>Long day &lt;3</text></mood>");

    mood.value = QString();
    mood.text = QString();
    EXPECT_EQ(mood.toXmlString(), "<mood xmlns=\"http://jabber.org/protocol/mood\"/>");
}

// The value becomes a tag name, which cannot be escaped the way text can, so writing throws
// instead. "1st" fails on its leading digit and "x:y" on its colon.
TEST(Mood, RefusesToWriteAValueThatIsNoElementName) {
    for (const char *value : {"in love", "happy/><body>hi</body><x", "1st", "x:y"}) {
        SCOPED_TRACE(value);
        Mood mood;
        mood.value = QString::fromUtf8(value);
        EXPECT_THROW(mood.toXml(), std::invalid_argument);
    }
}

} // namespace
