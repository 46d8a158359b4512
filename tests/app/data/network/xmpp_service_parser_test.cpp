/*
 * Feeds hand-written message stanzas to StanzaParser and checks which event, if any, comes out,
 * with its type, peer, ids, body and receipt details. The tests share the parse helper, which
 * builds the library's message from the text, hands its XML to the parser and waits for the
 * result. Two table tests wrap one inner message as live, carbon and archive result, so the same
 * expectations must hold for all three ways of arrival. Decryption runs against a fake crypto
 * object whose armour names the signer in plain text.
 */
#include "data/network/stanza_parser.h"
#include "xmpp_service_test_support.h"

#include "vexal/stanza/message.h"
#include "vexal/stanza/xml_document.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::FakeMessageCrypto;
using testing::runTask;

// The account the parser works for. Carbons count only when their outer sender is this address,
// and an inner message sent from it is outgoing.
const QString kOwn = QStringLiteral("me@example.org");

// Returns the event for one stanza, or nothing when the parser ignores it. Tests that don't care
// about encryption leave crypto out and get a default fake, which is declared before the parser
// and so outlives it.
std::optional<XmppEvent> parse(const QString &xml, FakeMessageCrypto *crypto = nullptr) {
    FakeMessageCrypto none;
    StanzaParser parser(kOwn, crypto ? crypto : &none);
    // Through the library's message model, as the service receives it.
    const auto message = vexal::Message::fromString(xml);
    return runTask(parser.parse(message.toXml()));
}

// One row of the rule table. An empty type means that no event may come out at all; an empty
// stanzaId next to a type means that the event must come without an id, as for a chat state.
struct Case {
    const char *name;
    QString xml;
    std::optional<XmppEventType> type;
    std::optional<QString> stanzaId;
};

TEST(StanzaParserTest, PicksTheEventByTheFirstMatchingRule) {
    // Several rows hold two elements that could each decide the type, which pins the precedence: a
    // body beats a marker, displayed beats received, and received beats a chat state. For
    // receipts, markers, corrections and retractions the expected id is that of the message
    // referred to. The standard receipt row shows it: the message itself is z, the receipt names
    // r, and r is reported.
    const std::vector<Case> cases = {
        {"body with a displayed marker is a message",
         "<message from='bob@example.org/x' id='m1'><body>hi</body><displayed xmlns='urn:xmpp:chat-markers:0' id='a'/></message>",
         XmppEventType::message, QStringLiteral("m1")},
        {"displayed and received: displayed",
         "<message from='bob@example.org/x'><received xmlns='urn:xmpp:receipts:0' id='r'/><displayed xmlns='urn:xmpp:chat-markers:0' id='d'/></message>",
         XmppEventType::displayed, QStringLiteral("d")},
        {"chat state with a receipt: delivered",
         "<message from='bob@example.org/x'><active xmlns='http://jabber.org/protocol/chatstates'/><received xmlns='urn:xmpp:receipts:0' id='r'/></message>",
         XmppEventType::delivered, QStringLiteral("r")},
        {"carbon from another user is ignored",
         "<message from='eve@example.org'><received xmlns='urn:xmpp:carbons:2'><forwarded xmlns='urn:xmpp:forward:0'><message from='bob@example.org' to='me@example.org'><body>x</body></message></forwarded></received></message>",
         std::nullopt, std::nullopt},
        {"archive result from another user is ignored",
         "<message from='eve@example.org'><result xmlns='urn:xmpp:mam:2' id='1'><forwarded xmlns='urn:xmpp:forward:0'><message from='bob@example.org' to='me@example.org'><body>x</body></message></forwarded></result></message>",
         std::nullopt, std::nullopt},
        {"retraction names the origin id",
         "<message from='bob@example.org/x' id='z'><retract xmlns='urn:xmpp:message-retract:1' id='t'/><origin-id xmlns='urn:xmpp:sid:0' id='t'/></message>",
         XmppEventType::retracted, QStringLiteral("t")},
        {"receipt in XEP-0184's namespace",
         "<message from='bob@example.org/x' id='z'><received xmlns='urn:xmpp:receipts' id='r'/></message>",
         XmppEventType::delivered, QStringLiteral("r")},
        {"chat state with a standard receipt: delivered",
         "<message from='bob@example.org/x'><active xmlns='http://jabber.org/protocol/chatstates'/><received xmlns='urn:xmpp:receipts' id='r'/></message>",
         XmppEventType::delivered, QStringLiteral("r")},
        {"correction",
         "<message from='bob@example.org/x'><body>new</body><replace xmlns='urn:xmpp:message-correct:0' id='old'/></message>",
         XmppEventType::edited, QStringLiteral("old")},
        {"composing", "<message from='bob@example.org/x'><composing xmlns='http://jabber.org/protocol/chatstates'/></message>",
         XmppEventType::chatState, std::nullopt},
        {"nothing", "<message from='bob@example.org/x'/>", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto event = parse(c.xml);
        // Compares presence only. A mismatch ends the whole test here, so the event and the type
        // are dereferenced below only when both exist.
        ASSERT_EQ(event.has_value(), c.type.has_value());
        // Both sides are empty, as wanted for an ignored stanza, so there are no fields to
        // compare.
        if (!event)
            continue;
        EXPECT_EQ(event->type, *c.type);
        EXPECT_EQ(event->stanzaId, c.stanzaId);
        // The senders in the table carry the resource /x, yet the peer must be the bare address.
        // This holds for every row that yields an event, since those all come from bob.
        EXPECT_EQ(event->peer, QStringLiteral("bob@example.org"));
    }
}

// Uses one stanza with all the optional parts at once, so that reading one child can't hide
// another. The file element comes before the body, and its xmlns stands between other attributes,
// so neither position may matter.
TEST(StanzaParserTest, ReadsALiveMessageWithMediaReplyAndReceiptRequest) {
    const auto event = parse(
        "<message from='bob@example.org/x' to='me@example.org/desk' id='o1' type='chat'>"
        "<file url='https://h/a.pdf' xmlns='ostrel:media' mime='application/pdf' name='a.pdf'/>"
        "<body>look</body><reply xmlns='urn:xmpp:message-reply:0' to='me@example.org' id='prev'/>"
        "<origin-id xmlns='urn:xmpp:sid:0' id='o1'/><stanza-id xmlns='urn:xmpp:sid:0' id='s1' by='me@example.org'/>"
        "<request xmlns='urn:xmpp:receipts:0'/></message>");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, XmppEventType::message);
    EXPECT_EQ(event->body, QStringLiteral("look"));
    // Three ids compete here: the message id o1, the origin-id o1 and the stanza-id s1 assigned by
    // the own account. The stanza-id wins; without one the message's own id is used, as the row
    // expecting m1 in the table above shows.
    EXPECT_EQ(event->stanzaId, QStringLiteral("s1"));
    // The sender's id is kept beside the archive's one, so the event carries both o1 and s1.
    EXPECT_EQ(event->originId, QStringLiteral("o1"));
    EXPECT_EQ(event->replyToStanzaId, QStringLiteral("prev"));
    EXPECT_EQ(event->attachmentUrl, QStringLiteral("https://h/a.pdf"));
    EXPECT_EQ(event->attachmentMime, QStringLiteral("application/pdf"));
    EXPECT_TRUE(event->wantsReceipt);
    EXPECT_FALSE(event->isOutgoing);
}

// The same inner message as it arrives live, as the account's carbon copy
// and as an archive result.
QString live(const QString &inner) { return inner; }
// The outer sender is the own bare address, which the parser demands of a carbon; the same wrapper
// from eve is ignored in the rule table.
QString carbon(const QString &inner) {
    return QStringLiteral("<message from='me@example.org' to='me@example.org/desk'><received xmlns='urn:xmpp:carbons:2'>"
                          "<forwarded xmlns='urn:xmpp:forward:0'>%1</forwarded></received></message>").arg(inner);
}
// The outer message has no sender at all, unlike the archive result from eve that the rule table
// expects to be ignored. The delay element stands beside the inner message, inside forwarded.
QString archived(const QString &inner) {
    return QStringLiteral("<message to='me@example.org/desk'><result xmlns='urn:xmpp:mam:2' id='a1'><forwarded xmlns='urn:xmpp:forward:0'>"
                          "<delay xmlns='urn:xmpp:delay' stamp='2024-01-02T03:04:05Z'/>%1</forwarded></result></message>").arg(inner);
}

// The target is looked up in order: a non-empty id on retract, then the origin-id, then nothing.
// The message's own id is retraction-id in every case, and since no row expects it, falling back
// to it would fail the test.
TEST(StanzaParserTest, ARetractionNamesTheRetractIdThenTheOriginIdButNeverItsOwnId) {
    struct Retraction {
        const char *name;
        QString children;
        std::optional<QString> target;
    };
    // The first row is the one that fixes the order: retract says target and origin-id says own,
    // so reading the origin-id first would give the wrong message. Its body must not turn the
    // retraction into an ordinary message either.
    const std::vector<Retraction> retractions = {
        // A standard client (XEP-0424): the retraction message has an id and an origin-id of its own.
        {"standard client", "<retract xmlns='urn:xmpp:message-retract:1' id='target'/><origin-id xmlns='urn:xmpp:sid:0' id='own'/>"
                            "<body>This person attempted to retract a previous message.</body>",
         QStringLiteral("target")},
        {"standard client without origin-id", "<retract xmlns='urn:xmpp:message-retract:1' id='target'/>", QStringLiteral("target")},
        {"this system's sender", "<retract xmlns='urn:xmpp:message-retract:1' id='target'/><origin-id xmlns='urn:xmpp:sid:0' id='target'/>",
         QStringLiteral("target")},
        {"no retract id: the origin-id", "<retract xmlns='urn:xmpp:message-retract:1'/><origin-id xmlns='urn:xmpp:sid:0' id='target'/>",
         QStringLiteral("target")},
        {"empty retract id: the origin-id", "<retract xmlns='urn:xmpp:message-retract:1' id=''/><origin-id xmlns='urn:xmpp:sid:0' id='target'/>",
         QStringLiteral("target")},
        {"naming nothing", "<retract xmlns='urn:xmpp:message-retract:1'/>", std::nullopt},
    };
    // Plain function pointers to the three wrappers, so that each row runs through each form: six
    // rows by three forms make eighteen parses.
    const std::vector<std::pair<const char *, QString (*)(const QString &)>> forms = {
        {"live", live}, {"carbon", carbon}, {"archived", archived}};
    for (const auto &r : retractions) {
        for (const auto &[formName, wrap] : forms) {
            SCOPED_TRACE(std::string(r.name) + ", " + formName);
            // The children are filled into the inner message first, and the finished message then
            // goes to the wrapper. The inner message declares jabber:client itself, because inside
            // forwarded it would otherwise inherit the forwarding namespace.
            const auto event = parse(wrap(QStringLiteral("<message xmlns='jabber:client' from='bob@example.org/x' "
                                                         "to='me@example.org' id='retraction-id' type='chat'>%1</message>")
                                              .arg(r.children)));
            // A retraction that names nothing still yields an event; only its stanzaId is empty.
            ASSERT_TRUE(event);
            EXPECT_EQ(event->type, XmppEventType::retracted);
            EXPECT_EQ(event->peer, QStringLiteral("bob@example.org"));
            EXPECT_EQ(event->stanzaId, r.target);
        }
    }
}

// Covers both directions: which namespace a request wants its answer in, and that a receipt is
// understood in either one.
TEST(StanzaParserTest, ReadsReceiptsAndTheirRequestsInBothNamespaces) {
    // answerIn is the namespace expected for the receipt, and it is empty when no receipt is
    // wanted. One field therefore drives both the flag and the namespace check.
    struct Request {
        const char *name;
        QString children;
        std::optional<QString> answerIn;
    };
    const std::vector<Request> requests = {
        {"standard client", "<request xmlns='urn:xmpp:receipts'/>", QStringLiteral("urn:xmpp:receipts")},
        {"older sender of this system", "<request xmlns='urn:xmpp:receipts:0'/>", QStringLiteral("urn:xmpp:receipts:0")},
        // Senders of this system ask in both: the answer goes in the own one.
        {"both", "<request xmlns='urn:xmpp:receipts'/><request xmlns='urn:xmpp:receipts:0'/>", QStringLiteral("urn:xmpp:receipts:0")},
        {"another namespace", "<request xmlns='urn:example:receipts'/>", std::nullopt},
        {"none", "", std::nullopt},
    };
    const std::vector<std::pair<const char *, QString (*)(const QString &)>> forms = {
        {"live", live}, {"carbon", carbon}, {"archived", archived}};
    for (const auto &r : requests) {
        for (const auto &[formName, wrap] : forms) {
            SCOPED_TRACE(std::string(r.name) + ", " + formName);
            // The body keeps the stanza an ordinary message even in the rows whose request is
            // unknown or absent, so an event is expected every time.
            const auto event = parse(wrap(QStringLiteral("<message xmlns='jabber:client' from='bob@example.org/x' "
                                                         "to='me@example.org' id='m1' type='chat'><body>hi</body>%1</message>")
                                              .arg(r.children)));
            ASSERT_TRUE(event);
            EXPECT_EQ(event->type, XmppEventType::message);
            // The flag and the namespace must agree: a request in an unknown namespace leaves the
            // flag false and the namespace empty, just as no request does.
            EXPECT_EQ(event->wantsReceipt, r.answerIn.has_value());
            EXPECT_EQ(event->receiptNamespace, r.answerIn);
        }
    }

    // The receipts themselves are read here from archive results. The outer result has the id a1
    // and the receipt names r1, so the check on stanzaId also shows that the archive's id isn't
    // taken for the target.
    for (const QString xmlNamespace : {QStringLiteral("urn:xmpp:receipts"), QStringLiteral("urn:xmpp:receipts:0")}) {
        SCOPED_TRACE(xmlNamespace.toStdString());
        const auto event = parse(archived(QStringLiteral("<message xmlns='jabber:client' from='bob@example.org/x' to='me@example.org'>"
                                                         "<received xmlns='%1' id='r1'/></message>").arg(xmlNamespace)));
        ASSERT_TRUE(event);
        EXPECT_EQ(event->type, XmppEventType::delivered);
        EXPECT_EQ(event->stanzaId, QStringLiteral("r1"));
    }
}

// Checks direction and peer for the two wrapped forms. The peer is the other party in both cases:
// the recipient of a sent copy, the sender of a received message.
TEST(StanzaParserTest, ReadsOwnCarbonsAndArchiveResults) {
    const auto sent = parse(
        "<message from='me@example.org' to='me@example.org/desk'><sent xmlns='urn:xmpp:carbons:2'>"
        "<forwarded xmlns='urn:xmpp:forward:0'><message xmlns='jabber:client' from='me@example.org/phone' "
        "to='bob@example.org' id='c1'><body>from phone</body></message></forwarded></sent></message>");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->type, XmppEventType::message);
    EXPECT_TRUE(sent->isOutgoing);
    EXPECT_EQ(sent->peer, QStringLiteral("bob@example.org"));

    const auto archived = parse(
        "<message to='me@example.org/desk'><result xmlns='urn:xmpp:mam:2' id='a1'><forwarded xmlns='urn:xmpp:forward:0'>"
        "<delay xmlns='urn:xmpp:delay' stamp='2024-01-02T03:04:05.006Z'/>"
        "<message xmlns='jabber:client' from='bob@example.org/x' to='me@example.org' id='o2'><body>old</body></message>"
        "</forwarded></result></message>");
    ASSERT_TRUE(archived);
    EXPECT_TRUE(archived->fromArchive);
    EXPECT_FALSE(archived->isOutgoing);
    EXPECT_EQ(archived->peer, QStringLiteral("bob@example.org"));
    // The time comes from the delay stamp as milliseconds since the epoch. The stamp ends in .006,
    // so a parser that dropped the fraction would be 6 ms short.
    EXPECT_EQ(archived->timestamp, QDateTime::fromString(QStringLiteral("2024-01-02T03:04:05.006Z"), Qt::ISODateWithMs).toMSecsSinceEpoch());
}

// The edit is visible only after decryption: the outer stanza has neither a body nor a replace
// element, and both sit in the encrypted payload.
TEST(StanzaParserTest, DecryptsAndTurnsAnInnerReplaceIntoAnEdit) {
    FakeMessageCrypto crypto;
    crypto.available = true;
    const QString plain = QStringLiteral("<signcrypt xmlns='urn:xmpp:openpgp:0'><to jid='me@example.org'/><time stub='1'/>"
                                         "<payload><body>fixed</body><replace xmlns='urn:xmpp:message-correct:0' id='orig'/>"
                                         "</payload></signcrypt>");
    // The fake's armour is readable text with the signer in front of the content. Here it says
    // that bob signed, which the parser can hold against the stanza's sender.
    QString armoured = QStringLiteral("ENC[bob@example.org:") + plain + u']';
    // The armour has to arrive as text. Without this the signcrypt markup would be parsed as child
    // elements of openpgp; a bare > is allowed in text and can stay.
    armoured.replace(u'<', QStringLiteral("&lt;"));
    const auto event = parse(QStringLiteral("<message from='bob@example.org/x' to='me@example.org' id='e1'>"
                                            "<origin-id xmlns='urn:xmpp:sid:0' id='e1'/>"
                                            "<openpgp xmlns='urn:xmpp:openpgp:0'>%1</openpgp></message>").arg(armoured),
                             &crypto);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->type, XmppEventType::edited);
    // The id from the inner replace wins over e1, which the outer message carries both as its id
    // and as its origin-id.
    EXPECT_EQ(event->stanzaId, QStringLiteral("orig"));
    EXPECT_EQ(event->body, QStringLiteral("fixed"));
    EXPECT_TRUE(event->isEdit);

    // Signed by someone else: dropped.
    const auto forged = parse(QStringLiteral("<message from='eve@example.org/x' to='me@example.org' id='e2'>"
                                             "<openpgp xmlns='urn:xmpp:openpgp:0'>%1</openpgp></message>").arg(armoured),
                              &crypto);
    // The armour is unchanged and still names bob; only the stanza's sender is now eve. The
    // mismatch alone must suppress the event, even though the content decrypts as before.
    EXPECT_FALSE(forged);
}

} // namespace
} // namespace ostrel
