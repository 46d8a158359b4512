/*
 * Checks how a Tune is read from XML and written back. Text children become strings, while length
 * and rating must be decimal integers. Writing follows a fixed order and skips unset or empty
 * values, so an empty Tune gives a bare element. A malformed number throws InvalidNumberError,
 * which must not be a VexalException.
 */
#include "vexal/plugins/tune/tune.h"
#include "vexal/stanza/decimal.h"
#include "vexal/vexal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::InvalidNumberError;
using vexal::Tune;
using vexal::testing::parseXml;
using vexal::testing::xml;

namespace {

// The children are listed in the order in which Tune writes them, because the round trip below
// compares the whole element.
constexpr char16_t kTune[] = uR"(
    <tune xmlns="http://jabber.org/protocol/tune">
      <artist>Yes</artist>
      <length>686</length>
      <rating>8</rating>
      <source>Yessongs</source>
      <title>Heart of the Sunrise</title>
      <track>3</track>
      <uri>http://www.yesworld.com/lyrics/Fragile.html#9</uri>
    </tune>)";

TEST(Tune, RoundTripsAFullTune) {
    const Tune tune = Tune::fromXml(parseXml(kTune));

    EXPECT_EQ(tune.artist, "Yes");
    EXPECT_EQ(tune.length, 686);
    EXPECT_EQ(tune.rating, 8);
    EXPECT_EQ(tune.source, "Yessongs");
    EXPECT_EQ(tune.title, "Heart of the Sunrise");
    // The track is kept as text, unlike length and rating, so a track that is not a number can be
    // stored too.
    EXPECT_EQ(tune.track, "3");
    EXPECT_EQ(tune.uri, "http://www.yesworld.com/lyrics/Fragile.html#9");
    EXPECT_EQ(tune.name(), "tune");
    EXPECT_EQ(xml(tune.toXml()), xml(parseXml(kTune)));
}

TEST(Tune, WritesChildrenInFixedOrderAndOnlyWhatIsSet) {
    // The source has no namespace and puts title before rating; the output still gets the tune
    // namespace and has rating first.
    const Tune tune = Tune::fromXml(parseXml(u"<tune><title>Roundabout</title><rating>0</rating><artist/></tune>"));
    // An empty string is left out; a zero is still a value.
    EXPECT_EQ(tune.toXmlString(),
              "<tune xmlns=\"http://jabber.org/protocol/tune\"><rating>0</rating><title>Roundabout</title></tune>");

    // An empty tune says that playing stopped.
    EXPECT_EQ(Tune().toXmlString(), "<tune xmlns=\"http://jabber.org/protocol/tune\"/>");
}

TEST(Tune, ReadsDecimalNumbers) {
    // Surrounding spaces, a sign and leading zeros are accepted: "007" gives 7. A negative length
    // is read as it stands, with no range check.
    const std::pair<const char16_t *, int> cases[] = {{u" 42 ", 42}, {u"+7", 7}, {u"-1", -1}, {u"007", 7}};
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        const auto tune = parseXml(QStringLiteral("<tune><length>%1</length></tune>").arg(QString::fromUtf16(text)));
        EXPECT_EQ(Tune::fromXml(tune).length, expected);
    }
}

TEST(Tune, FailsOnANumberThatIsNotDecimal) {
    // The cases are letters, a fraction, an empty element, a hex prefix, a value beyond a 32-bit
    // int (99999999999 against 2147483647) and trailing text. The empty element is an error here,
    // whereas an empty artist above was simply left out.
    for (const char16_t *child : {u"<length>abc</length>", u"<length>4.5</length>", u"<length/>",
                                  u"<length>0x10</length>", u"<rating>99999999999</rating>", u"<rating>8 stars</rating>"}) {
        const QString text = QStringLiteral("<tune xmlns='http://jabber.org/protocol/tune'>%1</tune>")
                                 .arg(QString::fromUtf16(child));
        SCOPED_TRACE(text.toStdString());
        const auto tune = parseXml(text);
        EXPECT_THROW(Tune::fromXml(tune), InvalidNumberError);
        // Not a library exception: readers that keep unknown children must not swallow it.
        try {
            // Read a second time, since EXPECT_THROW shows the type of the exception but not
            // whether a VexalException handler would catch it.
            Tune::fromXml(tune);
        } catch (const vexal::VexalException &) {
            ADD_FAILURE() << "a malformed number must not be a VexalException";
        } catch (...) {
        }
    }
}

} // namespace
