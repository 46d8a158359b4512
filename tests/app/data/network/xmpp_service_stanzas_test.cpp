/*
 * Checks the functions that build outgoing stanzas and the small helpers around them, without a
 * session or server. Message, receipt and retraction builders are mostly parsed back with the
 * library, which shows that their output is well formed and that escaped values survive. Presence
 * and the encrypted parts are compared as text, so there the exact spelling counts. The rest
 * covers address clean-up, the check on who may answer a request, and reading the text of a
 * published item.
 */
#include "data/network/iq_answer_origin.h"
#include "data/network/outgoing_stanzas.h"
#include "data/network/xmpp_jid.h"
#include "data/network/xmpp_service.h"

#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(XmppJidTest, NormalisesWhatTheUserTyped) {
    const QString own = QStringLiteral("me@example.org");
    EXPECT_EQ(normalizeJid(QStringLiteral("  bob  "), own), QStringLiteral("bob@example.org"));
    EXPECT_EQ(normalizeJid(QStringLiteral("ann@other.net/phone"), own), QStringLiteral("ann@other.net"));
    // Input of spaces alone must stay empty instead of becoming an address with no name before the
    // domain. Null and empty strings compare equal in Qt, so either result passes.
    EXPECT_EQ(normalizeJid(QStringLiteral("   "), own), QString());
    EXPECT_EQ(bare(QString()), QString());
}

TEST(OutgoingStanzasTest, CleartextMessageIsWellFormedAndOrdered) {
    // The body and the link hold characters that would break the XML if inserted raw: <, > and &
    // in the text, & and double quotes in the attribute.
    OutgoingMessage message{.peer = QStringLiteral("bob@example.org"), .body = QStringLiteral("a <b> & c"),
                            .id = QStringLiteral("id1"), .attachmentUrl = QStringLiteral("https://h/x?a=1&b=\"2\"/doc.pdf"),
                            .attachmentMime = QStringLiteral("application/pdf")};
    const QString xml = cleartextMessageXml(message);
    const auto element = vexal::XmlDocument::parse(xml); // throws when malformed
    const auto children = element.childElements();
    // The order is part of the check: attachment, body, origin-id, then the two receipt requests.
    // Stopping on a wrong count keeps the indexes below in range.
    ASSERT_EQ(children.size(), 5u);
    EXPECT_EQ(children[0]->localName(), u"file");
    // Reads the link back through the parser, so escaping it too little or twice would both show
    // up as a difference.
    EXPECT_EQ(children[0]->attribute(u"url"), message.attachmentUrl);
    EXPECT_EQ(children[1]->innerText(), message.body);
    EXPECT_EQ(children[2]->localName(), u"origin-id");
    // A receipt request every client understands: the own namespace and XEP-0184's.
    EXPECT_EQ(children[3]->localName(), u"request");
    EXPECT_EQ(children[3]->namespaceUri(), QStringLiteral("urn:xmpp:receipts:0"));
    EXPECT_EQ(children[4]->localName(), u"request");
    EXPECT_EQ(children[4]->namespaceUri(), QStringLiteral("urn:xmpp:receipts"));

    message.attachmentUrl = QStringLiteral("https://h/p/pic.png");
    // The MIME type selects the element: application/pdf gave file above, while image/png gives
    // image, which carries no name.
    message.attachmentMime = QStringLiteral("image/png");
    const auto image = vexal::XmlDocument::parse(cleartextMessageXml(message)).childElements().front();
    EXPECT_EQ(image->localName(), u"image");
    EXPECT_FALSE(image->hasAttribute(u"name"));
    EXPECT_EQ(fileNameOfUrl(QStringLiteral("https://h/dir/a.pdf")), QStringLiteral("a.pdf"));
}

// An encrypted message is built in two steps: signcryptXml makes the plaintext to encrypt, and
// encryptedMessageXml wraps the finished armour. The armour is a fixed word here, so secret could
// reach the outer stanza only from the message itself.
TEST(OutgoingStanzasTest, EncryptedMessageCarriesNoBodyOutside) {
    const OutgoingMessage message{.peer = QStringLiteral("bob@example.org"), .body = QStringLiteral("secret"),
                                  .id = QStringLiteral("id1")};
    const QString xml = encryptedMessageXml(message, QStringLiteral("ARMOR"));
    EXPECT_FALSE(xml.contains(u"secret"));
    EXPECT_TRUE(xml.contains(u"<encryption xmlns=\"urn:xmpp:eme:0\"/>"));
    EXPECT_TRUE(xml.contains(u"<store xmlns=\"urn:xmpp:hints\"/>"));
    const QString signcrypt = signcryptXml(message, 42);
    // The second argument, 42, is written into the time element unchanged, which lets the test
    // expect a fixed text.
    EXPECT_TRUE(signcrypt.contains(u"<time stub=\"42\"/>"));
    // The receipt requests travel inside the payload next to the body, in the same order as in the
    // cleartext form.
    EXPECT_TRUE(signcrypt.contains(u"<payload><body>secret</body><request xmlns=\"urn:xmpp:receipts:0\"/>"
                                   "<request xmlns=\"urn:xmpp:receipts\"/></payload>"));
}

// The parser reports the namespace of a request, and this is the other half: the receipt must use
// the one it is given. The quote in the id shows that it is escaped on writing and comes back as
// m"1.
TEST(OutgoingStanzasTest, AReceiptAnswersInTheNamespaceOfItsRequest) {
    for (const QString xmlNamespace : {QStringLiteral("urn:xmpp:receipts"), QStringLiteral("urn:xmpp:receipts:0")}) {
        const auto receipt = vexal::XmlDocument::parse(receiptXml(QStringLiteral("bob@example.org"), QStringLiteral("m\"1"), xmlNamespace));
        EXPECT_EQ(receipt.attribute(u"to"), QStringLiteral("bob@example.org"));
        // Neither attribute may be present on the receipt itself; the only id is the one on
        // received, which names the confirmed message.
        EXPECT_FALSE(receipt.hasAttribute(u"type"));
        EXPECT_FALSE(receipt.hasAttribute(u"id"));
        const auto children = receipt.childElements();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(children[0]->localName(), u"received");
        EXPECT_EQ(children[0]->namespaceUri(), xmlNamespace);
        EXPECT_EQ(children[0]->attribute(u"id"), QStringLiteral("m\"1"));
    }
}

// Two ids are involved: t1 is the message to retract and fresh is the id of the retraction. The
// target is written twice, so a reader that looks at either element finds it, while the outer id
// stays separate.
TEST(OutgoingStanzasTest, ARetractionNamesItsTargetInRetractAndOriginId) {
    const auto retraction = vexal::XmlDocument::parse(retractionXml(QStringLiteral("bob@example.org"), QStringLiteral("t1"),
                                                                    QStringLiteral("fresh")));
    EXPECT_EQ(retraction.attribute(u"id"), QStringLiteral("fresh"));
    const auto children = retraction.childElements();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->localName(), u"retract");
    EXPECT_EQ(children[0]->attribute(u"id"), QStringLiteral("t1"));
    EXPECT_EQ(children[1]->localName(), u"origin-id");
    EXPECT_EQ(children[1]->attribute(u"id"), QStringLiteral("t1"));
    // Bodiless, it is archived only with the hint.
    EXPECT_EQ(children[2]->localName(), u"store");
    EXPECT_EQ(children[2]->namespaceUri(), QStringLiteral("urn:xmpp:hints"));
}

// Each kind of status has its own form. A standard status leaves out the xstatus element; with
// nothing set, the xstatus element is still sent with clear, and the birthday flag replaces clear.
TEST(PresenceXmlTest, WritesStandardAndXStatusExtensions) {
    EXPECT_EQ(XmppService::buildPresenceXml(QStringLiteral("xa"), QStringLiteral("lunch"), std::nullopt, false,
                                            std::nullopt, std::nullopt),
              QStringLiteral("<presence><show>xa</show><standard xmlns=\"ostrel:standard\" show=\"lunch\"/></presence>"));
    EXPECT_EQ(XmppService::buildPresenceXml(std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt),
              QStringLiteral("<presence><xstatus xmlns=\"ostrel:xstatus\" clear=\"true\"/></presence>"));
    EXPECT_EQ(XmppService::buildPresenceXml(std::nullopt, std::nullopt, std::nullopt, true, std::nullopt, std::nullopt),
              QStringLiteral("<presence><xstatus xmlns=\"ostrel:xstatus\" birthday=\"true\"/></presence>"));
    // Looks only at the description, whose quotes must be escaped because it is written as an
    // attribute value.
    EXPECT_TRUE(XmppService::buildPresenceXml(std::nullopt, std::nullopt, QStringLiteral("t"), false,
                                              QStringLiteral("say \"hi\""), QStringLiteral("x1"))
                    .contains(u"desc=\"say &quot;hi&quot;\""));
}

// An answer counts only if it comes from the address that was asked. A missing sender doesn't pass
// for a peer, since it stands for the own account.
TEST(IqAnswerOriginTest, AcceptsOnlyTheAddressee) {
    const QString own = QStringLiteral("me@example.org");
    const std::optional<QString> toPeer = QStringLiteral("bob@example.org");
    EXPECT_TRUE(isAnswerFromAddressee(toPeer, QStringLiteral("bob@example.org"), own));
    EXPECT_FALSE(isAnswerFromAddressee(toPeer, QStringLiteral("eve@example.org"), own));
    EXPECT_FALSE(isAnswerFromAddressee(toPeer, std::nullopt, own));
    // Requests to the own account are handled by its server, so three more senders are accepted:
    // none at all, the bare domain and a full address of the account.
    EXPECT_TRUE(isAnswerFromAddressee(own, std::nullopt, own));
    EXPECT_TRUE(isAnswerFromAddressee(own, QStringLiteral("example.org"), own));
    EXPECT_TRUE(isAnswerFromAddressee(own, QStringLiteral("me@example.org/desk"), own));
    EXPECT_FALSE(isAnswerFromAddressee(own, QStringLiteral("bob@example.org"), own));
    // A request without an addressee also goes to the own account, so an answer from bob is
    // refused.
    EXPECT_FALSE(isAnswerFromAddressee(std::nullopt, QStringLiteral("bob@example.org"), own));
}

// The item is read in two steps: the text of the named payload element first, then the text of the
// item around it.
TEST(PepItemTextTest, ReadsThePayloadOrTheItemText) {
    const auto withoutNamespace = vexal::XmlDocument::parse(QStringLiteral(
        "<iq type='result'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items node='n'><item id='current'>"
        "<public-keys>KEY</public-keys></item></items></pubsub></iq>"));
    // The payload declares no namespace and so inherits the one of pubsub, yet it must still be
    // found by its local name.
    EXPECT_EQ(XmppService::pepItemText(withoutNamespace, QStringLiteral("public-keys")), QStringLiteral("KEY"));
    const auto emptyPayload = vexal::XmlDocument::parse(QStringLiteral(
        "<iq type='result'><pubsub xmlns='http://jabber.org/protocol/pubsub'><items node='n'><item id='current'>"
        "<public-keys xmlns='urn:xmpp:openpgp:0'/>TEXT</item></items></pubsub></iq>"));
    // The payload element exists but is empty, so the lookup moves on to the text beside it
    // instead of returning an empty key.
    EXPECT_EQ(XmppService::pepItemText(emptyPayload, QStringLiteral("public-keys")), QStringLiteral("TEXT"));
    const auto none = vexal::XmlDocument::parse(QStringLiteral("<iq type='error'/>"));
    // An answer with no item gives no value, which callers can tell apart from a text.
    EXPECT_FALSE(XmppService::pepItemText(none, QStringLiteral("public-keys")));
}

} // namespace
} // namespace ostrel
