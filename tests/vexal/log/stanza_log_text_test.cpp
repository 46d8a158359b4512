/*
 * Checks that stanzas are logged without the secret keys they carry, while other stanzas are
 * logged unchanged. A table of stanzas goes through both forms of stanzaLogText: one takes a
 * parsed element, as for received stanzas, the other the text of an outgoing one. Whatever sits in
 * an item of the secret key node must give way to a fixed notice, and the rest of the stanza must
 * survive. The second test covers text that is passed through unread and text that cannot be
 * parsed.
 */
#include "vexal/log/stanza_log_text.h"

#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

namespace vexal {
namespace {

// The test searches the log text for this string to see that no key material is left. It is
// defined before the payload built from it, since constants in one file are initialised in order.
const QString kKey = QStringLiteral("LS0tLS1CRUdJTiBQR1AgTUVTU0FHRS0tLS0t");

// The wrapper name fills both the start and the end tag. Both arguments are substituted in one
// pass, so a percent sign in the payload would not be taken for a placeholder.
QString secretItems(const QString &wrapper, const QString &payload) {
    return QStringLiteral("<%1 node='urn:xmpp:openpgp:secret-keys:0'><item id='current'>%2</item></%1>").arg(wrapper, payload);
}

const QString kPayload = QStringLiteral("<secret-keys xmlns='urn:xmpp:openpgp:0'>") + kKey + QStringLiteral("</secret-keys>");
const QString kPubsub = QStringLiteral("<pubsub xmlns='http://jabber.org/protocol/pubsub'>");

struct Case {
    const char *name;
    QString xml;
    // Expected log text, as XML to compare by structure; empty: unchanged.
    QString logged;
};

TEST(StanzaLogTextTest, ElidesTheItemsOfTheSecretKeyNodeOnly) {
    // The item element and its id stay; only its content is replaced.
    const QString elidedItem = QStringLiteral("<item id='current'>(secret key not logged)</item>");
    const std::vector<Case> cases = {
        {"publish",
         QStringLiteral("<iq type='set' id='p1'>") + kPubsub + secretItems(QStringLiteral("publish"), kPayload)
             + QStringLiteral("<publish-options><x xmlns='jabber:x:data' type='submit'/></publish-options></pubsub></iq>"),
         QStringLiteral("<iq type='set' id='p1'>") + kPubsub
             + QStringLiteral("<publish node='urn:xmpp:openpgp:secret-keys:0'>") + elidedItem
             + QStringLiteral("</publish><publish-options><x xmlns='jabber:x:data' type='submit'/></publish-options></pubsub></iq>")},
        {"fetched items, several and bare text",
         QStringLiteral("<iq type='result' id='f1'>") + kPubsub + QStringLiteral("<items node='urn:xmpp:openpgp:secret-keys:0'>"
             "<item id='current'>") + kPayload + QStringLiteral("</item><item id='old'>") + kKey
             + QStringLiteral("</item></items></pubsub></iq>"),
         QStringLiteral("<iq type='result' id='f1'>") + kPubsub + QStringLiteral("<items node='urn:xmpp:openpgp:secret-keys:0'>")
             + elidedItem + QStringLiteral("<item id='old'>(secret key not logged)</item></items></pubsub></iq>")},
        {"event notification",
         QStringLiteral("<message from='me@example.org'><event xmlns='http://jabber.org/protocol/pubsub#event'>")
             + secretItems(QStringLiteral("items"), kPayload) + QStringLiteral("</event></message>"),
         QStringLiteral("<message from='me@example.org'><event xmlns='http://jabber.org/protocol/pubsub#event'>"
                        "<items node='urn:xmpp:openpgp:secret-keys:0'>") + elidedItem + QStringLiteral("</items></event></message>")},
        {"public key node stays",
         QStringLiteral("<iq type='result' id='f2'>") + kPubsub + QStringLiteral("<items node='urn:xmpp:openpgp:public-keys:0'>"
             "<item id='current'><public-keys xmlns='urn:xmpp:openpgp:0'>PUBLIC</public-keys></item></items></pubsub></iq>"),
         {}},
        {"the node named deeper is no item of it",
         QStringLiteral("<message><body>urn:xmpp:openpgp:secret-keys:0</body><x><y><z node='urn:xmpp:openpgp:secret-keys:0'>"
                        "<item>kept</item></z></y></x></message>"),
         {}},
        {"presence stays", QStringLiteral("<presence><x node='urn:xmpp:openpgp:secret-keys:0'><item>kept</item></x></presence>"), {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const XmlElement element = XmlDocument::parse(c.xml);
        const QString received = stanzaLogText(element);
        // The same stanza again, now as text, which has to be recognised and parsed before
        // anything can be elided.
        const QString sent = stanzaLogText(element.toString());
        if (c.logged.isEmpty()) {
            // An unchanged stanza must match its serialised form exactly, not just in structure.
            EXPECT_EQ(received, element.toString());
            // The text form looks only into iq stanzas, so messages and presences are compared
            // through the parsed form alone.
            if (c.xml.startsWith(u"<iq"))
                EXPECT_EQ(sent, element.toString());
            continue;
        }
        // Parsing both sides ignores differences of spelling, such as the single quotes used in
        // the table.
        EXPECT_EQ(XmlDocument::parse(received), XmlDocument::parse(c.logged));
        // Holds whatever the structure: the key must not turn up anywhere, including in an
        // attribute or a stray text.
        EXPECT_FALSE(received.contains(kKey));
        if (c.xml.startsWith(u"<iq"))
            EXPECT_EQ(XmlDocument::parse(sent), XmlDocument::parse(c.logged));
    }
}

TEST(StanzaLogTextTest, OutgoingTextIsReadOnlyWhenItIsAnIqNamingTheNode) {
    // A client never sends the node in a message: the text stays as it is.
    const QString message = QStringLiteral("<message to='bob@example.org'><body>urn:xmpp:openpgp:secret-keys:0</body></message>");
    EXPECT_EQ(stanzaLogText(message), message);
    // An iq that does not name the node comes back as given, single quotes included.
    const QString plain = QStringLiteral("<iq type='get' id='1'><ping xmlns='urn:xmpp:ping'/></iq>");
    EXPECT_EQ(stanzaLogText(plain), plain);
    // Naming the node but unreadable: nothing of it is written.
    const QString broken = QStringLiteral("<iq type='set'><pubsub><publish node='urn:xmpp:openpgp:secret-keys:0'><item>")
        + kKey;
    // The item is never closed, so there is no tree to elide from, and the notice replaces the
    // whole text instead of a part.
    EXPECT_EQ(stanzaLogText(broken), QStringLiteral("(secret key not logged)"));
}

} // namespace
} // namespace vexal
