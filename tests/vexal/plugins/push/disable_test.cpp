/*
 * Checks the push disable element, from XML to Disable and back, and as a child of an IQ. The jid
 * is required and validated, while the node is optional and is left out when empty.
 * Disable::fromXml throws on a bad element; IQ::fromXml absorbs that failure and keeps the child
 * as a generic element.
 */
#include "vexal/plugins/push/disable.h"

#include "vexal/jid/jabber_id_exception.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/xml_document.h"
#include "vexal/vexal_internal_exception.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(Disable, RoundTripsWithAndWithoutANode) {
    // The comparison is on exact text, so the attributes must appear in the order written: xmlns,
    // jid, node.
    for (const char *text : {
             R"(<disable xmlns="urn:xmpp:push:0" jid="push-5.client.example" node="yxs32uqsflafdk3iuqo"/>)",
             R"(<disable xmlns="urn:xmpp:push:0" jid="push.example.com/app"/>)",
         }) {
        SCOPED_TRACE(text);
        const Disable disable = Disable::fromXml(XmlDocument::parse(QString::fromUtf8(text)));
        EXPECT_EQ(disable.toXmlString(), QString::fromUtf8(text));
    }
    EXPECT_EQ(Disable(JabberID(QStringLiteral("push.example.com"))).name(), "disable");
}

TEST(Disable, WritesTheFullJidAndLeavesOutAnEmptyNode) {
    const Disable disable(JabberID(QStringLiteral("push.example.com/ios")), QString());
    EXPECT_EQ(disable.toXmlString(), R"(<disable xmlns="urn:xmpp:push:0" jid="push.example.com/ios"/>)");
}

TEST(Disable, RejectsAMissingOrInvalidJid) {
    // A jid that is absent raises a different exception from one that is present but malformed.
    // The empty string in the loop below counts as present, so it gives JabberIDException.
    EXPECT_THROW(Disable::fromXml(XmlDocument::parse(R"(<disable xmlns="urn:xmpp:push:0" node="n"/>)")),
                 VexalInternalException);
    for (const char *jid : {"", "user@", "a@b@c", "user@host/"}) {
        SCOPED_TRACE(jid);
        EXPECT_THROW(Disable::fromXml(XmlDocument::parse(
                         QStringLiteral(R"(<disable xmlns="urn:xmpp:push:0" jid="%1"/>)").arg(jid))),
                     JabberIDException);
    }
}

TEST(Disable, AnInvalidJidKeepsTheChildGenericallyInAnIQ) {
    const IQ valid = IQ::fromXml(XmlDocument::parse(
        R"(<iq xmlns="jabber:client" id="x97" type="set"><disable xmlns="urn:xmpp:push:0" jid="push.example"/></iq>)"));
    EXPECT_TRUE(std::dynamic_pointer_cast<Disable>(valid.payload));

    const IQ invalid = IQ::fromXml(XmlDocument::parse(
        R"(<iq xmlns="jabber:client" id="x98" type="set"><disable xmlns="urn:xmpp:push:0" jid="a@b@c"/></iq>)"));
    // The two IQs differ in the jid they carry: "push.example" gives a typed payload, "a@b@c"
    // leaves payload null and moves the element to any.
    EXPECT_FALSE(invalid.payload);
    ASSERT_TRUE(invalid.any);
    EXPECT_EQ(invalid.any->name, "disable");
}

} // namespace
