/*
 * Checks how Command is read from XML and written back, mainly with one sample reply that holds an
 * action list and a data form. Reading sorts the children: the names inside the actions element go
 * to a list, while other children must resolve to a known payload class or the reading fails.
 * Writing leaves out the actions and unset attributes, so a round trip is compared by what is
 * actually sent.
 */
#include "vexal/plugins/commands/command.h"
#include "vexal/plugins/forms/form.h"
#include "vexal/stanza/missing_attribute_error.h"
#include "vexal/vexal_internal_exception.h"

#include "xml_fixture.h"

#include <gtest/gtest.h>

#include <memory>

using vexal::Command;
using vexal::Form;
using vexal::FormType;
using vexal::VexalInternalException;
using vexal::testing::canonicalXml;
using vexal::testing::parseXml;

namespace {

// The first stage of a multi-stage command, as a server answers it.
constexpr char16_t kExecuting[] = uR"(
<command xmlns="http://jabber.org/protocol/commands" sessionid="config:20020923T213616Z-700"
         node="config" status="executing">
  <actions execute="next"><prev/><next/><complete/></actions>
  <x xmlns="jabber:x:data" type="form">
    <title>Configure Service</title>
    <field var="service" label="Select a service to configure" type="list-single">
      <option label="HTTP"><value>httpd</value></option>
      <option label="Mail"><value>smtpd</value></option>
    </field>
  </x>
</command>)";

TEST(Command, ReadsActionsAndTheFormPayload) {
    const Command command = Command::fromXml(parseXml(kExecuting));

    EXPECT_EQ(command.node, "config");
    EXPECT_EQ(command.sessionid, "config:20020923T213616Z-700");
    EXPECT_EQ(command.status, "executing");
    EXPECT_EQ(command.actions, (std::vector<QString>{"prev", "next", "complete"}));
    // The actions element lists choices; it is not a payload.
    ASSERT_EQ(command.payloads.size(), 1u);
    // Payloads are held through a common base pointer, so the cast shows that the x element was
    // read as a real Form and not kept as generic XML.
    const auto form = std::dynamic_pointer_cast<Form>(command.payloads.front());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->type, FormType::form);
    ASSERT_EQ(form->fields.size(), 1u);
    EXPECT_EQ(form->fields.front().options.size(), 2u);
}

TEST(Command, WritesAttributesInOrderAndReadsBackFromItsOwnOutput) {
    const Command command = Command::fromXml(parseXml(kExecuting));

    const QString written = command.toXmlString();
    // The expected text runs from the status attribute straight into the form, so it also shows
    // that no actions element is written between them.
    EXPECT_TRUE(written.startsWith(
        "<command xmlns=\"http://jabber.org/protocol/commands\" sessionid=\"config:20020923T213616Z-700\" "
        "node=\"config\" status=\"executing\"><x xmlns=\"jabber:x:data\""))
        << written.toStdString();

    const Command again = Command::fromXml(command.toXml());
    EXPECT_EQ(again.status, "executing");
    EXPECT_TRUE(again.actions.empty()) << "actions are the responder's, never sent";
    // The original still holds three actions and the copy none, so equality does not take the
    // actions into account.
    EXPECT_TRUE(again.equals(command));
    EXPECT_EQ(canonicalXml(again.toXml()), canonicalXml(command.toXml()));
}

TEST(Command, SubmitsAFilledForm) {
    Command submit;
    submit.node = "config";
    submit.sessionid = "config:20020923T213616Z-700";
    // Field takes its values first and the variable name second.
    submit.payloads.push_back(std::make_shared<Form>(
        FormType::submit, std::vector<vexal::Field>{vexal::Field({"httpd"}, "service")}));

    EXPECT_EQ(submit.name(), "command");
    EXPECT_EQ(submit.toXmlString().toStdString(),
              "<command xmlns=\"http://jabber.org/protocol/commands\" sessionid=\"config:20020923T213616Z-700\" "
              "node=\"config\"><x xmlns=\"jabber:x:data\" type=\"submit\">"
              "<field var=\"service\"><value>httpd</value></field></x></command>");
}

TEST(Command, WritesOnlyTheNamespaceWhenNothingIsSet) {
    Command command;
    // Set to empty on purpose: an empty string is treated like an attribute that was never set, so
    // neither node nor status is written.
    command.node = "";
    command.status = "";
    EXPECT_EQ(command.toXmlString().toStdString(), "<command xmlns=\"http://jabber.org/protocol/commands\"/>");
    // The tag is the namespace in braces followed by the element name, the same form the lookup
    // error for the note uses.
    EXPECT_EQ(Command::tag(), "{http://jabber.org/protocol/commands}command");
}

TEST(Command, FailsOnAChildThatIsNotAPayload) {
    // A note is not a payload: the enclosing IQ keeps the command generically.
    try {
        Command::fromXml(parseXml(uR"(
<command xmlns="http://jabber.org/protocol/commands" node="config" status="completed"
         sessionid="config:20020923T213616Z-700">
  <note type="info">Service 'httpd' has been configured.</note>
</command>)"));
        // FAIL records the failure and returns from the test, so the handler below does not run
        // for it.
        FAIL() << "a note was accepted";
    } catch (const VexalInternalException &e) {
        EXPECT_EQ(e.code(), "STANZA_NOT_FOUND");
        // The note declares no namespace of its own, and the lookup reports null instead of using
        // the one on the enclosing command.
        EXPECT_EQ(e.message().toStdString(), "Unable to find note stanza for XML tag: {null}note");
    }
}

TEST(Command, LetsAMalformedFormFailTheReading) {
    // The x element has no type attribute. The error from reading the form reaches the caller of
    // Command::fromXml with its own type; the form is not silently dropped from the payloads.
    EXPECT_THROW(Command::fromXml(parseXml(uR"(
<command xmlns="http://jabber.org/protocol/commands" node="config">
  <x xmlns="jabber:x:data"><field var="service"/></x>
</command>)")),
                 vexal::MissingAttributeError);
}

} // namespace
