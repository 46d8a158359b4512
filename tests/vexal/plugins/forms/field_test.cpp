/*
 * Checks how a data form field and its options are read from XML and written back. Two
 * parameterised tests run tables of type names and of option elements through fromXml and toXml,
 * and the plain tests cover a full list field, repeated values, namespace declarations and blank
 * members. Field and FieldOption treat empty text differently on writing, and both behaviours are
 * pinned here.
 */
#include "vexal/plugins/forms/field.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

using vexal::Field;
using vexal::FieldOption;
using vexal::FieldType;
using vexal::testing::canonicalXml;
using vexal::testing::parseXml;

namespace {

// Pairs the text of the type attribute with the enumerator it must give. A type of nullopt marks a
// name that is not recognised.
struct FieldTypeCase {
    const char *wire;
    std::optional<FieldType> type;
};

// The quotes keep the empty name visible in the test output.
void PrintTo(const FieldTypeCase &c, std::ostream *os) { *os << '"' << c.wire << '"'; }

class FieldTypeAttribute : public ::testing::TestWithParam<FieldTypeCase> {};

TEST_P(FieldTypeAttribute, ReadsAndWritesTheWireName) {
    vexal::XmlElement element("field");
    element.appendAttribute("var", "f");
    // The attribute is appended even when the name is empty, so that row tests a present but empty
    // type, not a missing one.
    element.appendAttribute("type", GetParam().wire);

    const Field field = Field::fromXml(element);

    EXPECT_EQ(field.type, GetParam().type);
    // A kind outside the table is dropped on reading, so it is not written back either.
    const std::optional<QString> written = field.toXml().attribute(u"type");
    if (GetParam().type)
        EXPECT_EQ(written, GetParam().wire);
    else
        EXPECT_FALSE(written.has_value());
}

// The last three rows show that matching is exact: an underscore in place of the hyphen, a capital
// letter and an empty string all give no type.
INSTANTIATE_TEST_SUITE_P(Cases, FieldTypeAttribute,
                         ::testing::Values(FieldTypeCase{"boolean", FieldType::boolean},
                                           FieldTypeCase{"fixed", FieldType::fixed},
                                           FieldTypeCase{"hidden", FieldType::hidden},
                                           FieldTypeCase{"jid-multi", FieldType::jidMulti},
                                           FieldTypeCase{"jid-single", FieldType::jidSingle},
                                           FieldTypeCase{"list-multi", FieldType::listMulti},
                                           FieldTypeCase{"list-single", FieldType::listSingle},
                                           FieldTypeCase{"text-multi", FieldType::textMulti},
                                           FieldTypeCase{"text-private", FieldType::textPrivate},
                                           FieldTypeCase{"text-single", FieldType::textSingle},
                                           FieldTypeCase{"text_single", std::nullopt},
                                           FieldTypeCase{"Boolean", std::nullopt},
                                           FieldTypeCase{"", std::nullopt}));

TEST(Field, RoundTripsAListField) {
    constexpr char16_t kText[] = uR"(
<field var="pubsub#access_model" label="Who may subscribe" type="list-single">
  <desc>Access model of the node</desc>
  <value>whitelist</value>
  <required/>
  <option label="Open"><value>open</value></option>
  <option label="Whitelist"><value>whitelist</value></option>
</field>)";

    const Field field = Field::fromXml(parseXml(kText));

    // The constructor takes the values first, then var and type. The other parts have to be set as
    // members.
    Field expected({"whitelist"}, "pubsub#access_model", FieldType::listSingle);
    expected.label = "Who may subscribe";
    expected.description = "Access model of the node";
    expected.required = true;
    expected.options = {{"Open", "open"}, {"Whitelist", "whitelist"}};
    EXPECT_EQ(field, expected);
    // The literal is indented, so both sides are brought to canonical form before they are
    // compared.
    EXPECT_EQ(canonicalXml(field.toXml()), canonicalXml(kText));
}

TEST(Field, KeepsEveryValueInOrderIncludingEmptyOnes) {
    const Field field = Field::fromXml(parseXml(uR"(
<field var="muc#roomconfig_roomadmins" type="jid-multi">
  <value>wiccarocks@shakespeare.lit</value>
  <value/>
  <value>hecate@shakespeare.lit</value>
</field>)"));

    EXPECT_EQ(field.values, (std::vector<QString>{"wiccarocks@shakespeare.lit", "", "hecate@shakespeare.lit"}));
    // Three children means the empty middle value is written as well. Dropping it would move the
    // third value to second place.
    EXPECT_EQ(field.toXml().childElements().size(), 3u);
}

TEST(Field, IgnoresNamespaceDeclarationsNamedLikeAttributes) {
    // The declaration xmlns:var comes first and has the local name var. A lookup by local name
    // alone would stop there and return urn:example instead of real.
    const Field field = Field::fromXml(parseXml(uR"(<field xmlns:var="urn:example" var="real"/>)"));
    EXPECT_EQ(field.var, "real");
}

TEST(Field, WritesOnlyWhatIsSet) {
    EXPECT_EQ(Field{}.toXml().toString().toStdString(), "<field/>");
    // A blank var, label or description is treated like an absent one. This differs from
    // FieldOption, which writes an empty label.
    Field blank({}, "");
    blank.label = "";
    blank.description = "";
    EXPECT_EQ(blank.toXml().toString().toStdString(), "<field/>");
}

// The expected output is kept apart from the input because reading can lose data: of two value
// children a and b, the first is kept and just a is written.
struct OptionCase {
    const char16_t *xml;
    FieldOption option;
    const char *written;
};

// A char stream cannot print char16_t text, so the XML is converted before it is used as the case
// name.
void PrintTo(const OptionCase &c, std::ostream *os) { *os << QString::fromUtf16(c.xml).toStdString(); }

class FieldOptionXml : public ::testing::TestWithParam<OptionCase> {};

TEST_P(FieldOptionXml, ReadsAndWrites) {
    const FieldOption option = FieldOption::fromXml(parseXml(GetParam().xml));
    EXPECT_EQ(option, GetParam().option);
    EXPECT_EQ(option.toXml().toString().toStdString(), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldOptionXml,
    ::testing::Values(
        OptionCase{u"<option label=\"Open\"><value>open</value></option>", {"Open", "open"},
                   "<option label=\"Open\"><value>open</value></option>"},
        // No value child: the value is absent and nothing is written inside.
        OptionCase{u"<option label=\"Nobody\"/>", {"Nobody", std::nullopt}, "<option label=\"Nobody\"/>"},
        OptionCase{u"<option><value>a</value><value>b</value></option>", {std::nullopt, "a"},
                   "<option><value>a</value></option>"},
        // A present but empty label or value is still written.
        OptionCase{u"<option label=\"\"><value/></option>", {"", ""}, "<option label=\"\"><value/></option>"}));

} // namespace
