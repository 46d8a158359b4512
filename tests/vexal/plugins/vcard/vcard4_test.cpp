/*
 * Checks how a VCard4 reads the properties it knows from a vCard element and writes them back.
 * Each property is looked up through its value element, such as text, uri or date; without that
 * element the property changes nothing. Nicknames collect in a list, name parts in an ordered list
 * of pairs, and other properties in single fields. The writer uses its own order and drops what
 * was not read, so tests compare with an expected card and not with the input.
 */
#include "vexal/plugins/vcard/vcard4.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::VCard4;
using vexal::testing::parseXml;
using vexal::testing::xml;

namespace {

// A vCard as a server returns it, with properties the client does not read.
constexpr char16_t kVCard[] = uR"(
    <vcard xmlns="urn:ietf:params:xml:ns:vcard-4.0">
      <fn><text>Peter Saint-Andre</text></fn>
      <n><given>Peter</given><surname>Saint-Andre</surname><additional></additional></n>
      <nickname><text>stpeter</text></nickname>
      <nickname><text>psa</text></nickname>
      <photo><uri>http://stpeter.im/images/stpeter_oscon.jpg</uri></photo>
      <bday><date>1966-08-06</date></bday>
      <gender><sex><text>M</text></sex></gender>
      <tel><parameters><type><text>work</text></type></parameters><uri>tel:+1-303-308-3282</uri></tel>
      <email><text>psaintan@cisco.com</text></email>
      <uid><text>urn:uuid:e1ee4e48-95ad-4b45-9f6d-34a2c46bca3b</text></uid>
    </vcard>)";

TEST(VCard4, ReadsTheProperties) {
    const VCard4 vcard = VCard4::fromXml(parseXml(kVCard));

    EXPECT_EQ(vcard.fullName, "Peter Saint-Andre");
    EXPECT_EQ(vcard.uid, "urn:uuid:e1ee4e48-95ad-4b45-9f6d-34a2c46bca3b");
    // Name parts come in key order, not document order.
    const VCard4::NameParts name{{"surname", "Saint-Andre"}, {"given", "Peter"}, {"additional", ""}};
    // The list compares in order, so surname must come first although the document starts with
    // given. The empty additional part is kept as an empty string.
    EXPECT_EQ(vcard.structuredName, name);
    // Repeated nickname elements add up in document order instead of replacing each other.
    EXPECT_EQ(vcard.nicknames, (std::vector<QString>{"stpeter", "psa"}));
    EXPECT_EQ(vcard.photoUri, "http://stpeter.im/images/stpeter_oscon.jpg");
    EXPECT_FALSE(vcard.photoBinval.has_value());
    EXPECT_EQ(vcard.birthday, "1966-08-06");
    EXPECT_EQ(vcard.email, "psaintan@cisco.com");
    // The value is taken from the text inside sex, two levels below gender.
    EXPECT_EQ(vcard.gender, "M");
    EXPECT_EQ(vcard.name(), "vcard");
}

TEST(VCard4, WritesPropertiesInItsOwnOrder) {
    const VCard4 vcard = VCard4::fromXml(parseXml(kVCard));
    // The tel property is gone, because the class does not hold it. The empty additional part is
    // still written, in contrast to empty values elsewhere, which are skipped.
    EXPECT_EQ(xml(vcard.toXml()), xml(parseXml(uR"(
        <vcard xmlns="urn:ietf:params:xml:ns:vcard-4.0">
          <fn><text>Peter Saint-Andre</text></fn>
          <uid><text>urn:uuid:e1ee4e48-95ad-4b45-9f6d-34a2c46bca3b</text></uid>
          <n><surname>Saint-Andre</surname><given>Peter</given><additional/></n>
          <nickname><text>stpeter</text></nickname>
          <nickname><text>psa</text></nickname>
          <bday><date>1966-08-06</date></bday>
          <photo><uri>http://stpeter.im/images/stpeter_oscon.jpg</uri></photo>
          <email><text>psaintan@cisco.com</text></email>
          <gender><sex><text>M</text></sex></gender>
        </vcard>)")));

    // Read back, the written card is the same card.
    EXPECT_TRUE(VCard4::fromXml(vcard.toXml()).equals(vcard));
}

TEST(VCard4, KeepsEarlierValuesWhenAPropertyLacksItsValueElement) {
    const VCard4 vcard = VCard4::fromXml(parseXml(uR"(
        <vcard xmlns="urn:ietf:params:xml:ns:vcard-4.0">
          <fn><text>Juliet Capulet</text></fn>
          <fn/>
          <photo><uri>https://capulet.lit/juliet.png</uri></photo>
          <photo><BINVAL>iVBORw0KGgo=</BINVAL></photo>
          <gender><text>F</text></gender>
          <nickname/>
          <n><given>Juliet</given></n>
          <n><surname>Capulet</surname><given>Jules</given></n>
        </vcard>)"));

    // The second fn has no text element, so it does not clear the name read before it.
    EXPECT_EQ(vcard.fullName, "Juliet Capulet");
    EXPECT_EQ(vcard.photoUri, "https://capulet.lit/juliet.png");
    // A photo with a uri and one with BINVAL fill separate fields, so the second does not displace
    // the first. On writing, each becomes a photo element of its own.
    EXPECT_EQ(vcard.photoBinval, "iVBORw0KGgo=");
    // The text stands directly under gender instead of inside sex, so the value is not picked up.
    EXPECT_FALSE(vcard.gender.has_value());
    EXPECT_TRUE(vcard.nicknames.empty());
    // A later "n" replaces parts in place and adds the ones it brings.
    const VCard4::NameParts name{{"given", "Jules"}, {"surname", "Capulet"}};
    // After the first "n" the list holds just given. The second changes it to "Jules" in place and
    // appends surname, so given stays in front, whereas a single "n" with both parts would put
    // surname first.
    EXPECT_EQ(vcard.structuredName, name);
    EXPECT_EQ(vcard.toXmlString(), "<vcard xmlns=\"urn:ietf:params:xml:ns:vcard-4.0\">"
                                   "<fn><text>Juliet Capulet</text></fn>"
                                   "<n><given>Jules</given><surname>Capulet</surname></n>"
                                   "<photo><uri>https://capulet.lit/juliet.png</uri></photo>"
                                   "<photo><BINVAL>iVBORw0KGgo=</BINVAL></photo>"
                                   "</vcard>");
}

TEST(VCard4, LeavesOutEmptyValues) {
    VCard4 vcard;
    EXPECT_EQ(vcard.toXmlString(), "<vcard xmlns=\"urn:ietf:params:xml:ns:vcard-4.0\"/>");

    // The field is now set, but to an empty string, and is treated on writing like one that was
    // not set: no fn element appears.
    vcard.fullName = QString();
    // Empty entries are skipped one by one, so "jc" is still written after the empty nickname.
    vcard.nicknames = {QString(), QStringLiteral("jc")};
    vcard.email = QStringLiteral("juliet@capulet.lit");
    EXPECT_EQ(vcard.toXmlString(), "<vcard xmlns=\"urn:ietf:params:xml:ns:vcard-4.0\">"
                                   "<nickname><text>jc</text></nickname>"
                                   "<email><text>juliet@capulet.lit</text></email>"
                                   "</vcard>");
}

} // namespace
