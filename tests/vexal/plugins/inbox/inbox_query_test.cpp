/*
 * Checks the inbox query with its flags, its page and the two namespaces it may arrive in. Most
 * cases feed parsed text to InboxQuery::fromXml and compare the members and the rewritten text,
 * and the last one reads a whole IQ to see that its child becomes an InboxQuery. Input may use the
 * legacy or the current namespace, while output uses the current one.
 */
#include "vexal/plugins/inbox/inbox_query.h"

#include "vexal/plugins/inbox/inbox_fin.h"
#include "vexal/plugins/inbox/inbox_result.h"
#include "vexal/plugins/inbox/legacy_inbox_namespace.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/tags.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(InboxQuery, ReadsTheFlagsInBothSpellingsAndWritesThemCanonically) {
    struct Case {
        const char *attributes;
        bool unreadOnly;
        bool messages;
        const char *written;
    };
    // Without attributes, unreadOnly is false and messages is true, and a flag is written only
    // when it differs from that. So 1 and 0 come out as true and false, while an explicit false
    // and true vanish. The words yes and no are not recognised and leave both flags at their
    // defaults.
    for (const Case &c : {
             Case{R"(unread-only="1" messages="0")", true, false,
                  R"(<inbox xmlns="urn:xmpp:inbox:1" unread-only="true" messages="false"/>)"},
             Case{R"(unread-only="true" messages="false")", true, false,
                  R"(<inbox xmlns="urn:xmpp:inbox:1" unread-only="true" messages="false"/>)"},
             Case{R"(unread-only="false" messages="true")", false, true, R"(<inbox xmlns="urn:xmpp:inbox:1"/>)"},
             Case{R"(unread-only="yes" messages="no")", false, true, R"(<inbox xmlns="urn:xmpp:inbox:1"/>)"},
             Case{"", false, true, R"(<inbox xmlns="urn:xmpp:inbox:1"/>)"},
         }) {
        SCOPED_TRACE(c.attributes);
        // The empty attribute row leaves just a space before the slash, which is still well-formed
        // XML.
        const InboxQuery query = InboxQuery::fromXml(
            XmlDocument::parse(QStringLiteral(R"(<inbox xmlns="urn:xmpp:inbox:1" %1/>)").arg(c.attributes)));
        EXPECT_EQ(query.unreadOnly, c.unreadOnly);
        EXPECT_EQ(query.messages, c.messages);
        EXPECT_EQ(query.toXmlString(), c.written);
    }
}

TEST(InboxQuery, ReadsTheLegacyNamespaceAndWritesTheCurrentOne) {
    const InboxQuery query = InboxQuery::fromXml(XmlDocument::parse(
        R"(<inbox xmlns="erlang-solutions.com:xmpp:inbox:0" unread-only="true">)"
        R"(<set xmlns="http://jabber.org/protocol/rsm"><max>10</max></set></inbox>)"));
    EXPECT_TRUE(query.unreadOnly);
    // The page is optional, so its presence is asserted before it is dereferenced.
    ASSERT_TRUE(query.set.has_value());
    EXPECT_EQ(query.set->max, 10);
    // The messages flag was absent and stays unwritten. The page keeps its own namespace while
    // that of the inbox element changes.
    EXPECT_EQ(query.toXmlString(), R"(<inbox xmlns="urn:xmpp:inbox:1" unread-only="true">)"
                                   R"(<set xmlns="http://jabber.org/protocol/rsm"><max>10</max></set></inbox>)");
}

TEST(InboxQuery, LegacyTagsUseTheLegacyNamespace) {
    EXPECT_EQ(legacyInboxNamespace(), "erlang-solutions.com:xmpp:inbox:0");
    // A tag is the namespace in braces followed by the local name. The local names are the same as
    // those returned by name() below.
    EXPECT_EQ(InboxQuery::legacyTag(), "{erlang-solutions.com:xmpp:inbox:0}inbox");
    EXPECT_EQ(InboxFin::legacyTag(), "{erlang-solutions.com:xmpp:inbox:0}fin");
    EXPECT_EQ(InboxResult::legacyTag(), "{erlang-solutions.com:xmpp:inbox:0}result");
    EXPECT_EQ(InboxQuery().name(), "inbox");
    EXPECT_EQ(InboxFin().name(), "fin");
    EXPECT_EQ(InboxResult().name(), "result");
}

TEST(InboxQuery, IsRecognisedInAnIQInEitherNamespace) {
    for (const char *ns : {"urn:xmpp:inbox:1", "erlang-solutions.com:xmpp:inbox:0"}) {
        SCOPED_TRACE(ns);
        const IQ iq = IQ::fromXml(XmlDocument::parse(
            QStringLiteral(R"(<iq xmlns="jabber:client" id="10bca" type="set"><inbox xmlns="%1" messages="0"/></iq>)")
                .arg(ns)));
        // The cast gives a null pointer when the payload is of another class, so the assertion
        // after it is the actual test of recognition.
        const auto query = std::dynamic_pointer_cast<InboxQuery>(iq.payload);
        ASSERT_TRUE(query);
        // The input sets messages to 0 against its default of true, which shows that the
        // attributes were read and not just the element name.
        EXPECT_FALSE(query->messages);
    }
}

} // namespace
