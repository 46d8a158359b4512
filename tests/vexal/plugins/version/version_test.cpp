/*
 * Checks the software version query, from XML to Version and back, and as the payload of an IQ.
 * The name, version and os children are optional strings, written in that order and only when not
 * empty. The element name and the software's name are separate things: name() gives "query", while
 * softwareName holds the text of the name child.
 */
#include "vexal/plugins/version/version.h"

#include "vexal/stanza/iq.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(SoftwareVersion, RoundTripsAnAnswer) {
    // Written without whitespace between the elements and in the writer's order, because the
    // result is compared as exact text.
    const QString text = R"(<query xmlns="jabber:iq:version"><name>Ostrel</name><version>0.1.0</version>)"
                         R"(<os>Debian GNU/Linux 12</os></query>)";
    const Version version = Version::fromXml(XmlDocument::parse(text));
    EXPECT_EQ(version.softwareName, "Ostrel");
    EXPECT_EQ(version.version, "0.1.0");
    EXPECT_EQ(version.os, "Debian GNU/Linux 12");
    EXPECT_EQ(version.toXmlString(), text);
}

TEST(SoftwareVersion, WritesOnlyNonEmptyChildrenInFixedOrder) {
    const Version onlyName =
        Version::fromXml(XmlDocument::parse(R"(<query xmlns="jabber:iq:version"><name>Exodus</name></query>)"));
    EXPECT_EQ(onlyName.toXml().childElements().size(), 1u);
    // Children that were absent leave their fields unset, which differs from the empty version
    // element read below.
    EXPECT_FALSE(onlyName.version || onlyName.os);

    const Version reordered = Version::fromXml(XmlDocument::parse(
        R"(<query xmlns="jabber:iq:version"><os>BeOS</os><version></version><name>Psi</name></query>)"));
    // An empty element sets the field to an empty string, yet the writer leaves it out, so this
    // input does not come back unchanged. The os child also moves behind name.
    EXPECT_EQ(reordered.version, "");
    EXPECT_EQ(reordered.toXmlString(), R"(<query xmlns="jabber:iq:version"><name>Psi</name><os>BeOS</os></query>)");

    EXPECT_EQ(Version().toXmlString(), R"(<query xmlns="jabber:iq:version"/>)");
}

TEST(SoftwareVersion, IsNamedQueryAsAPacket) {
    Version version;
    version.softwareName = QStringLiteral("Ostrel");
    // Called through the base class, as code that handles packets of any kind would do; setting
    // softwareName must not affect the result.
    const Packet &packet = version;
    EXPECT_EQ(packet.name(), "query");
}

TEST(SoftwareVersion, IsThePayloadOfAnIQ) {
    const IQ iq = IQ::fromXml(XmlDocument::parse(
        R"(<iq xmlns="jabber:client" id="v1" type="result" from="capulet.lit">)"
        R"(<query xmlns="jabber:iq:version"><name>Prosody</name><version>0.12.4</version></query></iq>)"));
    const auto version = std::dynamic_pointer_cast<Version>(iq.payload);
    // The cast gives null if the IQ did not recognise the query as a Version, so this stops the
    // test before the pointer is used.
    ASSERT_TRUE(version);
    EXPECT_EQ(version->version, "0.12.4");
}

} // namespace
