/*
 * Checks how the end marker of an archive query and the archive's two bounds are read and written.
 * Text goes through the parser into an object, the fields are inspected, and the object is written
 * again for comparison with an exact string. The page information nested in the end marker is read
 * by RSMSet, whose number errors pass out through MAMFin.
 */
#include "vexal/plugins/mam/mam_fin.h"
#include "vexal/plugins/mam/mam_metadata.h"

#include "vexal/stanza/decimal.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(MAMFin, RoundTripsTheLastPageOfAnArchive) {
    // The max child has to be present for the texts to match, because the set writes it even when
    // it was not read.
    const QString text = R"(<fin xmlns="urn:xmpp:mam:2" complete="true" stable="false">)"
                         R"(<set xmlns="http://jabber.org/protocol/rsm"><max>0</max>)"
                         R"(<first index="0">28482-98726-73623</first><last>09af3-cc343-b409f</last></set></fin>)";
    const MAMFin fin = MAMFin::fromXml(XmlDocument::parse(text));
    EXPECT_TRUE(fin.complete);
    // stable is optional, and an unset optional does not equal false, so this also proves that the
    // attribute was read.
    EXPECT_EQ(fin.stable, false);
    ASSERT_TRUE(fin.set.has_value());
    EXPECT_EQ(fin.set->last, "09af3-cc343-b409f");
    EXPECT_EQ(fin.toXmlString(), text);
}

// The match is case-sensitive and refuses "1", although XML booleans allow it. A missing complete
// reads as false and is written as such, while a missing stable stays unset and is left out. So
// complete="1" stable="1" is written as complete="false" stable="false".
TEST(MAMFin, OnlyTheExactTextTrueIsTrue) {
    struct Case {
        const char *attributes;
        bool complete;
        std::optional<bool> stable;
        const char *written;
    };
    for (const Case &c : {
             Case{R"(complete="True")", false, std::nullopt, R"(<fin xmlns="urn:xmpp:mam:2" complete="false"/>)"},
             Case{R"(complete="1" stable="1")", false, false,
                  R"(<fin xmlns="urn:xmpp:mam:2" complete="false" stable="false"/>)"},
             Case{R"(stable="true")", false, true, R"(<fin xmlns="urn:xmpp:mam:2" complete="false" stable="true"/>)"},
             Case{R"(complete="true")", true, std::nullopt, R"(<fin xmlns="urn:xmpp:mam:2" complete="true"/>)"},
         }) {
        SCOPED_TRACE(c.attributes);
        const MAMFin fin = MAMFin::fromXml(
            XmlDocument::parse(QStringLiteral(R"(<fin xmlns="urn:xmpp:mam:2" %1/>)").arg(c.attributes)));
        EXPECT_EQ(fin.complete, c.complete);
        EXPECT_EQ(fin.stable, c.stable);
        EXPECT_EQ(fin.toXmlString(), c.written);
    }
}

TEST(MAMFin, ReadsOnlyASetThatCarriesTheResultSetNamespace) {
    // Without an xmlns of its own the set inherits urn:xmpp:mam:2 from fin, so it is not taken for
    // a result set.
    const MAMFin fin = MAMFin::fromXml(XmlDocument::parse(
        R"(<fin xmlns="urn:xmpp:mam:2" complete="true"><set><last>x</last></set></fin>)"));
    EXPECT_FALSE(fin.set.has_value());
    // The count is validated even though the set does not keep it.
    EXPECT_THROW(MAMFin::fromXml(XmlDocument::parse(R"(<fin xmlns="urn:xmpp:mam:2" complete="false">)"
                                                    R"(<set xmlns="http://jabber.org/protocol/rsm">)"
                                                    R"(<count>n/a</count></set></fin>)")),
                 InvalidNumberError);
}

TEST(MAMMetadata, RoundTripsBothBoundsOfTheArchive) {
    const QString text = R"(<metadata xmlns="urn:xmpp:mam:2">)"
                         R"(<start id="YWxwaGEg" timestamp="2008-08-22T21:09:04Z"/>)"
                         R"(<end id="b21lZ2Eg" timestamp="2020-04-20T14:34:21Z"/></metadata>)";
    const MAMMetadata metadata = MAMMetadata::fromXml(XmlDocument::parse(text));
    ASSERT_TRUE(metadata.start && metadata.end);
    // The bounds are kept as generic nodes, so their attributes are looked up by name and their
    // timestamps stay plain text.
    EXPECT_EQ(metadata.start->attribute(u"id"), "YWxwaGEg");
    EXPECT_EQ(metadata.end->attribute(u"timestamp"), "2020-04-20T14:34:21Z");
    EXPECT_EQ(metadata.toXmlString(), text);
}

TEST(MAMMetadata, WritesWhicheverBoundIsPresent) {
    const MAMMetadata empty = MAMMetadata::fromXml(XmlDocument::parse(R"(<metadata xmlns="urn:xmpp:mam:2"/>)"));
    EXPECT_FALSE(empty.start || empty.end);
    EXPECT_EQ(empty.toXmlString(), R"(<metadata xmlns="urn:xmpp:mam:2"/>)");

    // A bound built by hand needs no timestamp, and the missing start leaves no empty element
    // behind.
    MAMMetadata onlyEnd;
    onlyEnd.end = Node(QStringLiteral("end"));
    onlyEnd.end->setAttribute(QStringLiteral("id"), QStringLiteral("b21lZ2Eg"));
    EXPECT_EQ(onlyEnd.toXmlString(), R"(<metadata xmlns="urn:xmpp:mam:2"><end id="b21lZ2Eg"/></metadata>)");
}

} // namespace
