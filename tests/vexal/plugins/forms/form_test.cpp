/*
 * Checks how data forms are read, built in code and written back as jabber:x:data elements.
 * Literals pass through parseXml and Form::fromXml, then the members are inspected or the result
 * of toXml is compared in canonical form, while forms built in code are compared as exact text.
 * Several cases pin what a Form does not keep: the title, the grouping of fields into items, and
 * all but the last reported column and instructions.
 */
#include "vexal/plugins/forms/form.h"
#include "vexal/stanza/missing_attribute_error.h"
#include "vexal/vexal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

#include <type_traits>

using vexal::Field;
using vexal::FieldOption;
using vexal::FieldType;
using vexal::Form;
using vexal::FormType;
using vexal::testing::canonicalXml;
using vexal::testing::parseXml;

namespace {

// A room configuration form as a MUC service sends it.
constexpr char16_t kConfigurationForm[] = uR"(
<x xmlns="jabber:x:data" type="form">
  <title>Configuration for "coven" Room</title>
  <instructions>Complete this form to modify the configuration of your room.</instructions>
  <field type="hidden" var="FORM_TYPE">
    <value>http://jabber.org/protocol/muc#roomconfig</value>
  </field>
  <field label="Natural-Language Room Name" type="text-single" var="muc#roomconfig_roomname">
    <desc>Shown in room lists &amp; invitations</desc>
    <value>A Dark Cave</value>
    <required/>
  </field>
  <field label="Roles for which Presence is Broadcast" type="list-multi" var="muc#roomconfig_presencebroadcast">
    <value>moderator</value>
    <value>participant</value>
    <option label="Moderator"><value>moderator</value></option>
    <option label="Participant"><value>participant</value></option>
    <option label="Visitor"><value>visitor</value></option>
  </field>
  <field label="Password" type="text-private" var="muc#roomconfig_roomsecret"/>
</x>)";

TEST(Form, ReadsAConfigurationForm) {
    const Form form = Form::fromXml(parseXml(kConfigurationForm));

    EXPECT_EQ(form.type, FormType::form);
    EXPECT_EQ(form.instructions, "Complete this form to modify the configuration of your room.");
    EXPECT_FALSE(form.reported.has_value());
    // Fields keep document order, so the indexes below follow the literal. The size is asserted
    // first because a shorter vector would make them run past its end.
    ASSERT_EQ(form.fields.size(), 4u);

    EXPECT_EQ(form.fields[0].var, "FORM_TYPE");
    EXPECT_EQ(form.fields[0].type, FieldType::hidden);
    EXPECT_EQ(form.fields[0].values, std::vector<QString>{"http://jabber.org/protocol/muc#roomconfig"});

    const Field &name = form.fields[1];
    EXPECT_EQ(name.label, "Natural-Language Room Name");
    // The literal has the ampersand escaped, and the member holds the decoded character.
    EXPECT_EQ(name.description, "Shown in room lists & invitations");
    EXPECT_TRUE(name.required);
    EXPECT_EQ(name.type, FieldType::textSingle);

    const Field &roles = form.fields[2];
    // There is no required child here, which reads as false.
    EXPECT_FALSE(roles.required);
    EXPECT_EQ(roles.values, (std::vector<QString>{"moderator", "participant"}));
    EXPECT_EQ(roles.options, (std::vector<FieldOption>{
                                 {"Moderator", "moderator"}, {"Participant", "participant"}, {"Visitor", "visitor"}}));

    // Without a value child the vector is empty; it does not hold one empty string.
    EXPECT_TRUE(form.fields[3].values.empty());
    EXPECT_EQ(form.fields[3].type, FieldType::textPrivate);
}

TEST(Form, WritesBackEverythingButTheTitle) {
    const Form form = Form::fromXml(parseXml(kConfigurationForm));

    const vexal::XmlElement original = parseXml(kConfigurationForm);
    // The expected element is rebuilt from the parsed literal, with the same name and attributes
    // and each child except the title, so it stays in step with the literal when that is edited.
    vexal::XmlElement withoutTitle(original.qualifiedName());
    for (const auto &attribute : original.attributes())
        withoutTitle.appendAttribute(attribute.name, attribute.value);
    for (const vexal::XmlElement *child : original.childElements()) {
        if (child->localName() != u"title")
            withoutTitle.appendChild(*child);
    }
    // This also covers the ampersand in the description, which has to be escaped again on writing.
    EXPECT_EQ(canonicalXml(form.toXml()), canonicalXml(withoutTitle));
    // The second form is read from XML that has no title, and it still equals the first, so losing
    // the title makes no difference to equals.
    EXPECT_TRUE(form.equals(Form::fromXml(form.toXml())));
}

// The text written can differ from the text read: modify is read as FormType::form and goes out as
// form.
struct TypeCase {
    const char *wire;
    FormType type;
    const char *written;
};

// Prints the wire name in quotes, so the row with an empty type can be told apart.
void PrintTo(const TypeCase &c, std::ostream *os) { *os << '"' << c.wire << '"'; }

class FormTypeAttribute : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FormTypeAttribute, ReadsAndWritesTheWireName) {
    vexal::XmlElement element("x");
    element.appendAttribute("xmlns", "jabber:x:data");
    element.appendAttribute("type", GetParam().wire);

    const Form form = Form::fromXml(element);

    EXPECT_EQ(form.type, GetParam().type);
    EXPECT_EQ(form.toXml().attribute(u"type"), GetParam().written);
}

// Matching is by exact case, so Result with a capital takes the fallback and does not become
// FormType::result.
INSTANTIATE_TEST_SUITE_P(Cases, FormTypeAttribute,
                         ::testing::Values(TypeCase{"form", FormType::form, "form"},
                                           TypeCase{"submit", FormType::submit, "submit"},
                                           TypeCase{"cancel", FormType::cancel, "cancel"},
                                           TypeCase{"result", FormType::result, "result"},
                                           // Anything else is taken for a form to fill in.
                                           TypeCase{"Result", FormType::form, "form"},
                                           TypeCase{"", FormType::form, "form"},
                                           TypeCase{"modify", FormType::form, "form"}));

TEST(Form, WithoutATypeFailsOutsideTheLibraryExceptions) {
    // A malformed form must end the reading of a message or archive query,
    // which keep unrecognised children only on library exceptions.
    static_assert(!std::is_base_of_v<vexal::VexalException, vexal::MissingAttributeError>);
    // A missing type is an error, whereas an empty one falls back to form, as the table above
    // shows.
    EXPECT_THROW(Form::fromXml(parseXml(uR"(<x xmlns="jabber:x:data"><field var="a"/></x>)")),
                 vexal::MissingAttributeError);
}

TEST(Form, FlattensItemsIntoFieldsAndKeepsTheLastReportedColumn) {
    const Form form = Form::fromXml(parseXml(uR"(
<x xmlns="jabber:x:data" type="result">
  <title>Search results</title>
  <reported>
    <field var="jid" type="jid-single" label="JID"/>
    <field var="nick" label="Nickname"/>
  </reported>
  <item>
    <field var="jid"><value>alice@example.com</value></field>
    <field var="nick"><value>Alice</value></field>
  </item>
  <item>
    <field var="jid"><value>bob@example.com</value></field>
  </item>
  <instructions>first</instructions>
  <instructions>second</instructions>
</x>)"));

    EXPECT_EQ(form.type, FormType::result);
    // Each instructions element replaces the one before it.
    EXPECT_EQ(form.instructions, "second");
    ASSERT_TRUE(form.reported.has_value());
    // The member reported holds a single field, so of the columns jid and nick just the later one
    // remains.
    EXPECT_EQ(form.reported->var, "nick");
    // Two fields from the first item and one from the second make three. The columns under
    // reported are not counted among them.
    ASSERT_EQ(form.fields.size(), 3u);
    EXPECT_EQ(form.fields[1].values, std::vector<QString>{"Alice"});
    // Nothing marks where an item ends: index 2 is the jid of the second item, directly after the
    // nick of the first.
    EXPECT_EQ(form.fields[2].values, std::vector<QString>{"bob@example.com"});

    // Writing uses a fixed order of instructions, fields, then reported, whatever the input had.
    // The item elements are not rebuilt, so the second jid comes out as a repeated field directly
    // under x, and a result form does not round trip.
    EXPECT_EQ(canonicalXml(form.toXml()), canonicalXml(uR"(
<x xmlns="jabber:x:data" type="result">
  <instructions>second</instructions>
  <field var="jid"><value>alice@example.com</value></field>
  <field var="nick"><value>Alice</value></field>
  <field var="jid"><value>bob@example.com</value></field>
  <reported><field var="nick" label="Nickname"/></reported>
</x>)"));
}

TEST(Form, BuildsASubmittedArchiveFilter) {
    Form form(FormType::submit,
              {Field({"urn:xmpp:mam:2"}, "FORM_TYPE", FieldType::hidden)});
    // addFields appends, so the hidden FORM_TYPE given to the constructor stays in front. These
    // two fields are given no type, and therefore no type attribute is written for them.
    form.addFields({Field({"2026-03-01T10:00:00.000Z"}, "start"), Field({"juliet@capulet.lit"}, "with")});

    EXPECT_EQ(form.name(), "dataforms");
    EXPECT_EQ(form.toXmlString().toStdString(),
              "<x xmlns=\"jabber:x:data\" type=\"submit\">"
              "<field var=\"FORM_TYPE\" type=\"hidden\"><value>urn:xmpp:mam:2</value></field>"
              "<field var=\"start\"><value>2026-03-01T10:00:00.000Z</value></field>"
              "<field var=\"with\"><value>juliet@capulet.lit</value></field>"
              "</x>");
}

TEST(Form, OmitsEmptyInstructions) {
    // A null QString for the instructions must not produce an empty instructions element.
    const Form form(FormType::cancel, {}, QString());
    EXPECT_EQ(form.toXmlString().toStdString(), "<x xmlns=\"jabber:x:data\" type=\"cancel\"/>");
}

} // namespace
