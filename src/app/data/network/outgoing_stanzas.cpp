/*
 * Builds the XML text of outgoing message stanzas by joining strings. The small builders in the
 * unnamed namespace each give one child element, or empty text when the message lacks that part,
 * so the public functions can join them without conditions. A clear message takes one call to
 * cleartextMessageXml. An encrypted one takes two steps: signcryptXml gives the text to sign and
 * encrypt, and encryptedMessageXml wraps the armoured result for sending.
 */
#include "data/network/outgoing_stanzas.h"

#include "vexal/xml/xml_element.h"

#include <QUrl>

namespace ostrel {

namespace {

// The leading space lets the result follow a tag name or another attribute directly. Only the
// value is escaped, so the name must already be a valid XML name.
QString attr(const QString &name, const QString &value) {
    return u' ' + name + QStringLiteral("=\"") + escapeXmlAttribute(value) + u'"';
}

QString nonEmpty(const std::optional<QString> &value) { return value.value_or(QString()); }

// An absent and an empty URL both mean no attachment; past that check the optional holds a value
// and may be dereferenced. The element name depends on the mime type, and a missing type gives a
// file element without a mime attribute.
QString mediaXml(const OutgoingMessage &message) {
    if (nonEmpty(message.attachmentUrl).isEmpty())
        return {};
    const QString tag = mediaTag(message.attachmentMime);
    QString out = u'<' + tag + attr(QStringLiteral("url"), *message.attachmentUrl)
        + attr(QStringLiteral("xmlns"), QStringLiteral("ostrel:media"));
    if (message.attachmentMime)
        out += attr(QStringLiteral("mime"), *message.attachmentMime);
    // Only file elements carry a name; images go out without one.
    if (tag == u"file")
        out += attr(QStringLiteral("name"), fileNameOfUrl(*message.attachmentUrl));
    return out + QStringLiteral("/>");
}

QString replyXml(const OutgoingMessage &message) {
    if (nonEmpty(message.replyToStanzaId).isEmpty())
        return {};
    return QStringLiteral("<reply xmlns=\"urn:xmpp:message-reply:0\"") + attr(QStringLiteral("to"), message.peer)
        + attr(QStringLiteral("id"), *message.replyToStanzaId) + QStringLiteral("/>");
}

QString replaceXml(const OutgoingMessage &message) {
    if (nonEmpty(message.editOfStanzaId).isEmpty())
        return {};
    return QStringLiteral("<replace xmlns=\"urn:xmpp:message-correct:0\"")
        + attr(QStringLiteral("id"), *message.editOfStanzaId) + QStringLiteral("/>");
}

// An empty body gives no element at all, so a message with just an attachment carries no empty
// body.
QString bodyXml(const QString &body) {
    if (body.isEmpty())
        return {};
    return QStringLiteral("<body>") + escapeXmlText(body) + QStringLiteral("</body>");
}

// Leaves the message element open: the caller must append the closing tag after its children.
QString chatHead(const QString &to, const QString &id) {
    return QStringLiteral("<message") + attr(QStringLiteral("to"), to) + attr(QStringLiteral("type"), QStringLiteral("chat"))
        + attr(QStringLiteral("id"), id) + u'>';
}

QString originIdXml(const QString &id) {
    return QStringLiteral("<origin-id xmlns=\"urn:xmpp:sid:0\"") + attr(QStringLiteral("id"), id) + QStringLiteral("/>");
}

// In the system's own namespace and in XEP-0184's, so that every client can
// answer; a receiver ignores the element it does not know.
const QString kReceiptRequest = QStringLiteral("<request xmlns=\"urn:xmpp:receipts:0\"/>"
                                               "<request xmlns=\"urn:xmpp:receipts\"/>");

} // namespace

QString escapeXmlText(const QString &text) {
    QString out;
    vexal::appendEscapedText(out, text);
    return out;
}

QString escapeXmlAttribute(const QString &text) {
    QString out;
    vexal::appendEscapedAttribute(out, text);
    return out;
}

QString mediaTag(const std::optional<QString> &mime) {
    return mime && mime->startsWith(u"image/") ? QStringLiteral("image") : QStringLiteral("file");
}

// For a path of /a/b.png the last slash is at index 2, so the text from index 3 on, b.png, is
// returned. A path without a slash gives index -1 and thus the whole path. A path that ends in a
// slash has an empty last segment and falls back to the whole URL, as does a URL that strict
// parsing rejects.
QString fileNameOfUrl(const QString &url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid()) {
        const QString path = parsed.path();
        const QString last = path.mid(path.lastIndexOf(u'/') + 1);
        if (!last.isEmpty())
            return last;
    }
    return url;
}

QString cleartextMessageXml(const OutgoingMessage &message) {
    return chatHead(message.peer, message.id) + mediaXml(message) + bodyXml(message.body) + replyXml(message)
        + replaceXml(message) + originIdXml(message.id) + kReceiptRequest + QStringLiteral("</message>");
}

// The receipt request travels inside the encrypted payload, and encryptedMessageXml does not
// repeat it outside. The origin-id is the reverse: it is left out here and put on the outer
// message, from which StanzaParser copies it to the decrypted one.
QString signcryptXml(const OutgoingMessage &message, qint64 unixSeconds) {
    const QString payload = bodyXml(message.body) + mediaXml(message) + replyXml(message) + replaceXml(message)
        + kReceiptRequest;
    return QStringLiteral("<signcrypt xmlns=\"urn:xmpp:openpgp:0\"><to") + attr(QStringLiteral("jid"), message.peer)
        + QStringLiteral("/><time") + attr(QStringLiteral("stub"), QString::number(unixSeconds))
        + QStringLiteral("/><payload>") + payload + QStringLiteral("</payload></signcrypt>");
}

// The replace element stands here in the clear as well as in the payload; StanzaParser uses the
// outer one when the decrypted content names no replaced message.
QString encryptedMessageXml(const OutgoingMessage &message, const QString &armoured) {
    return chatHead(message.peer, message.id) + originIdXml(message.id)
        + QStringLiteral("<encryption xmlns=\"urn:xmpp:eme:0\"/>") + replaceXml(message)
        + QStringLiteral("<openpgp xmlns=\"urn:xmpp:openpgp:0\">") + escapeXmlText(armoured)
        // It has no body: servers that archive only messages with one
        // (ejabberd) would otherwise leave it out of the archive.
        + QStringLiteral("</openpgp><store xmlns=\"urn:xmpp:hints\"/></message>");
}

// The state becomes the element name and is not escaped, so it must be a valid XML name such as
// composing.
QString chatStateXml(const QString &to, const QString &state, const QString &id) {
    return chatHead(to, id) + u'<' + state + QStringLiteral(" xmlns=\"http://jabber.org/protocol/chatstates\"/></message>");
}

// markedId names the message that was displayed, while id belongs to the marker stanza itself.
QString displayedMarkerXml(const QString &to, const QString &markedId, const QString &id) {
    return chatHead(to, id) + QStringLiteral("<displayed xmlns=\"urn:xmpp:chat-markers:0\"")
        + attr(QStringLiteral("id"), markedId) + QStringLiteral("/></message>");
}

QString receiptXml(const QString &to, const QString &receivedId, const QString &receiptNamespace) {
    return QStringLiteral("<message") + attr(QStringLiteral("to"), to) + QStringLiteral("><received")
        + attr(QStringLiteral("xmlns"), receiptNamespace) + attr(QStringLiteral("id"), receivedId)
        + QStringLiteral("/></message>");
}

QString retractionXml(const QString &to, const QString &target, const QString &id) {
    return chatHead(to, id) + QStringLiteral("<retract xmlns=\"urn:xmpp:message-retract:1\"")
        + attr(QStringLiteral("id"), target) + QStringLiteral("/>") + originIdXml(target)
        // It has no body: without the hint the servers leave it out of the
        // archive, and devices that sync later keep the retracted message.
        + QStringLiteral("<store xmlns=\"urn:xmpp:hints\"/></message>");
}

} // namespace ostrel
