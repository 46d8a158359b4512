/*
 * Checks reading and writing of service discovery information and its identities, and the error
 * that the discovery classes share for an element of the wrong name. Literals are parsed with
 * parseXml, turned into objects by fromXml and compared either field by field or as canonical XML
 * after toXml. The wrong-name checks run as one parameterised test, fed by a table of readers,
 * inputs and expected messages.
 */
#include "vexal/plugins/disco/disco_information.h"
#include "vexal/plugins/disco/disco_item.h"
#include "vexal/plugins/disco/disco_items.h"
#include "vexal/vexal_internal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

#include <functional>

using vexal::DiscoInformation;
using vexal::Feature;
using vexal::Identity;
using vexal::VexalInternalException;
using vexal::XmlElement;
using vexal::testing::canonicalXml;
using vexal::testing::parseXml;

namespace {

// A server's answer: identities and features interleaved, plus an extended
// information form that this class does not keep.
constexpr char16_t kServerInformation[] = uR"(
<query xmlns="http://jabber.org/protocol/disco#info" node="http://ostrel.chat#x1Yz">
  <identity category="server" type="im" name="Prosody"/>
  <feature var="http://jabber.org/protocol/disco#info"/>
  <feature var="urn:xmpp:mam:2"/>
  <identity category="pubsub" type="pep" name="Prosody PEP"/>
  <feature var="urn:xmpp:carbons:2"/>
  <x xmlns="jabber:x:data" type="result">
    <field var="FORM_TYPE" type="hidden"><value>http://jabber.org/network/serverinfo</value></field>
  </x>
</query>)";

TEST(DiscoInformation, ReadsInDocumentOrderAndWritesIdentitiesFirst) {
    const DiscoInformation information = DiscoInformation::fromXml(parseXml(kServerInformation));

    EXPECT_EQ(information.node, "http://ostrel.chat#x1Yz");
    // The initialisers go by member order, which is name, category, type, while the XML above
    // lists category, type, name.
    EXPECT_EQ(information.identities,
              (std::vector<Identity>{{"Prosody", "server", "im"}, {"Prosody PEP", "pubsub", "pep"}}));
    EXPECT_EQ(information.features, (std::vector<Feature>{{"http://jabber.org/protocol/disco#info"},
                                                         {"urn:xmpp:mam:2"},
                                                         {"urn:xmpp:carbons:2"}}));

    // The input mixes the two kinds of children, but they are kept in two separate vectors, so the
    // original interleaving cannot come back. Each group keeps its own order, and the
    // jabber:x:data form is gone.
    EXPECT_EQ(canonicalXml(information.toXml()), canonicalXml(uR"(
<query xmlns="http://jabber.org/protocol/disco#info" node="http://ostrel.chat#x1Yz">
  <identity category="server" type="im" name="Prosody"/>
  <identity category="pubsub" type="pep" name="Prosody PEP"/>
  <feature var="http://jabber.org/protocol/disco#info"/>
  <feature var="urn:xmpp:mam:2"/>
  <feature var="urn:xmpp:carbons:2"/>
</query>)"));
}

TEST(DiscoInformation, WritesABareRequest) {
    DiscoInformation request;
    // An empty node counts as no node when writing, so the attribute must not appear.
    request.node = "";
    EXPECT_EQ(request.toXmlString().toStdString(), "<query xmlns=\"http://jabber.org/protocol/disco#info\"/>");
    EXPECT_EQ(request.name(), "disco#info");
    // The copy is read from a query without a node attribute while request holds an empty one, and
    // equals must still hold between the two.
    EXPECT_TRUE(request.equals(DiscoInformation::fromXml(request.toXml())));
}

TEST(Identity, ComparesAllThreeFieldsAndWritesOnlyNonEmptyOnes) {
    const Identity client{"Ostrel", "client", "pc"};
    EXPECT_EQ(client, Identity::fromXml(client.toXml()));
    EXPECT_NE(client, (Identity{"Ostrel", "client", "phone"}));
    // An absent name differs from a given one even though category and type agree.
    EXPECT_NE(client, (Identity{std::nullopt, "client", "pc"}));

    EXPECT_EQ(canonicalXml((Identity{"", "client", std::nullopt}).toXml()),
              canonicalXml(u"<identity category=\"client\"/>"));
}

// One row of the wrong-name table: a label, the reader under test, an element it has to refuse and
// the exact error text.
struct WrongName {
    const char *what;
    // Gives the static fromXml functions one common signature, so a single test body can run them
    // all. The object they return is dropped, since only the exception matters.
    std::function<void(const XmlElement &)> read;
    const char16_t *xml;
    const char *message;
};

// GoogleTest finds this overload through argument-dependent lookup, so it has to stay in the
// namespace of WrongName. Without it, a failing case would be shown as raw bytes.
void PrintTo(const WrongName &c, std::ostream *os) { *os << c.what; }

class DiscoveryWrongName : public ::testing::TestWithParam<WrongName> {};

TEST_P(DiscoveryWrongName, RaisesInvalidNode) {
    try {
        GetParam().read(parseXml(GetParam().xml));
        // Reached only when the reader returns normally. An exception of another type is not
        // caught below and fails the test by itself.
        FAIL() << "read an element of the wrong name";
    } catch (const VexalInternalException &e) {
        EXPECT_EQ(e.code(), "INVALID_NODE");
        EXPECT_EQ(e.message().toStdString(), GetParam().message);
    }
}

// The message gives the name found first and the expected one second. The DiscoItems row has the
// disco#items namespace and still fails, because its element is called items instead of query.
INSTANTIATE_TEST_SUITE_P(
    Cases, DiscoveryWrongName,
    ::testing::Values(
        WrongName{"Feature", [](const XmlElement &e) { Feature::fromXml(e); },
                  u"<identity category=\"client\" type=\"pc\"/>",
                  "Invalid XML node: found \"identity\" but expected \"feature\""},
        WrongName{"Identity", [](const XmlElement &e) { Identity::fromXml(e); }, u"<feature var=\"urn:x\"/>",
                  "Invalid XML node: found \"feature\" but expected \"identity\""},
        WrongName{"DiscoItem", [](const XmlElement &e) { vexal::DiscoItem::fromXml(e); },
                  u"<feature var=\"urn:x\"/>", "Invalid XML node: found \"feature\" but expected \"item\""},
        WrongName{"DiscoInformation", [](const XmlElement &e) { DiscoInformation::fromXml(e); },
                  u"<iq type=\"result\"/>", "Invalid XML node: found \"iq\" but expected \"query\""},
        WrongName{"DiscoItems", [](const XmlElement &e) { vexal::DiscoItems::fromXml(e); },
                  u"<items xmlns=\"http://jabber.org/protocol/disco#items\"/>",
                  "Invalid XML node: found \"items\" but expected \"query\""}));

} // namespace
