/*
 * Turns one incoming message stanza into at most one XmppEvent. parse enters parseAt, which looks
 * for an archive result, a carbon, an encrypted payload and a forwarded message, in that order,
 * and otherwise reads the stanza as plain. The archive, carbon and encrypted branches unwrap their
 * content and may call parseAt again one level deeper, so an encrypted message inside an archive
 * result is decrypted on the same path as a live one. Wrappers that speak for the account are
 * checked against the sender first. A stanza with nothing to report gives none.
 */
#include "data/network/stanza_parser.h"

#include "data/network/message_crypto.h"
#include "data/network/xml_lookup.h"
#include "data/network/xmpp_jid.h"
#include "data/network/xmpp_namespaces.h"
#include "vexal/log/log.h"
#include "vexal/stanza/xml_document.h"

#include <QDateTime>

namespace ostrel {

using vexal::XmlElement;

namespace {

// Encrypted payloads may wrap further encrypted messages; a bound keeps a
// crafted nesting from recursing without end.
constexpr int kMaxDepth = 4;

QString senderOf(const XmlElement &stanza) { return bare(stanza.attribute(u"from").value_or(QString())); }
QString recipientOf(const XmlElement &stanza) { return bare(stanza.attribute(u"to").value_or(QString())); }

void setMedia(XmppEvent &event, const XmlElement &message) {
    if (const auto media = mediaOf(message)) {
        event.attachmentUrl = media->url;
        event.attachmentMime = media->mime;
    }
}

// Reads the delay stamp as milliseconds since the epoch: a stamp one and a half seconds after the
// epoch gives 1500. A missing or unreadable stamp gives none, and the archived event is then kept
// without a time.
std::optional<qint64> archiveTimestamp(const XmlElement &forwarded) {
    const auto stamp = attributeOf(findChild(forwarded, u"delay", ns::delay), u"stamp");
    if (!stamp)
        return std::nullopt;
    QDateTime time = QDateTime::fromString(*stamp, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(*stamp, Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    return time.toMSecsSinceEpoch();
}

// Sets both fields together, so that wantsReceipt is true exactly when there is a namespace to
// answer in.
void setReceiptRequest(XmppEvent &event, const XmlElement &message) {
    event.receiptNamespace = receiptRequestNamespaceOf(message);
    event.wantsReceipt = event.receiptNamespace.has_value();
}

} // namespace

// The crypto pointer is not owned and may be null, in which case encrypted content is not
// decrypted. The key fetcher may be empty; a missing peer key is then not fetched before
// decryption.
StanzaParser::StanzaParser(QString ownBareJid, MessageCrypto *crypto, KeyFetcher fetchKey)
    : ownBareJid_(std::move(ownBareJid)), crypto_(crypto), fetchKey_(std::move(fetchKey)) {}

QCoro::Task<std::optional<XmppEvent>> StanzaParser::parse(XmlElement stanza) {
    auto task = parseAt(std::move(stanza), 0);
    co_return co_await std::move(task);
}

// Turns an event into an edit of the message with the given id. It comes back unchanged when there
// is no event, when the id is absent or empty, or when it is an edit already, so the id that the
// inner parse found is not overwritten.
std::optional<XmppEvent> StanzaParser::asEdit(std::optional<XmppEvent> event, const std::optional<QString> &id) {
    if (!event || !id || id->isEmpty() || event->type == XmppEventType::edited)
        return event;
    XmppEvent edit = *event;
    edit.type = XmppEventType::edited;
    edit.stanzaId = *id;
    edit.isEdit = true;
    return edit;
}

// The stanza is taken by value because the element pointers found below point into it and must
// stay valid while the coroutine is suspended.
QCoro::Task<std::optional<XmppEvent>> StanzaParser::parseAt(XmlElement stanza, int depth) {
    // Depths 0 to 4 are parsed. An encrypted message from the archive uses three of them: the
    // result stanza at 0, the archived message at 1 and its decrypted content at 2.
    if (depth > kMaxDepth)
        co_return std::nullopt;
    const QString sender = senderOf(stanza);

    if (const XmlElement *result = findChild(stanza, u"result", ns::mam)) {
        // Archive results count only from the own account. A missing sender is accepted too, since
        // in XMPP a stanza without a from address comes from the user's own account.
        if (!sender.isEmpty() && sender != ownBareJid_)
            co_return std::nullopt;
        auto task = parseArchiveResult(*result, depth);
        auto event = co_await std::move(task);
        if (event)
            event->fromArchive = true;
        co_return event;
    }

    const XmlElement *received = findChild(stanza, u"received", ns::carbons);
    const XmlElement *sent = findChild(stanza, u"sent", ns::carbons);
    if (received || sent) {
        // Stricter than for archive results: a carbon without a sender is dropped too. Without
        // this check another user could pass off messages as sent or received by this account.
        if (sender != ownBareJid_)
            co_return std::nullopt;
        auto task = parseCarbon(stanza, received != nullptr, depth);
        co_return co_await std::move(task);
    }

    if (findChild(stanza, u"openpgp", ns::openpgp)) {
        auto task = parseEncrypted(stanza, depth);
        co_return co_await std::move(task);
    }

    if (const XmlElement *forwarded = findChild(stanza, u"forwarded", ns::forward)) {
        if (const XmlElement *inner = findChild(*forwarded, u"message")) {
            // Besides the account itself, its server's domain may forward messages; a forward from
            // anyone else is dropped, because the inner addresses are taken at their word.
            if (sender != ownBareJid_ && sender != domainOfJid(ownBareJid_))
                co_return std::nullopt;
            co_return parseForwarded(stanza, *inner);
        }
    }

    co_return parsePlain(stanza);
}

// Reads a message that was forwarded without a carbon or archive wrapper. Only a message with a
// body or media gives an event, and a receipt request in it is not read.
std::optional<XmppEvent> StanzaParser::parseForwarded(const XmlElement &stanza, const XmlElement &m) const {
    const auto body = bodyOf(m);
    const auto media = mediaOf(m);
    if (!body && !media)
        return std::nullopt;
    XmppEvent event{.type = XmppEventType::message};
    // The inner from address decides the direction: if it is the own address, the peer is the
    // inner recipient. Otherwise the peer is the inner sender, or the outer sender when the inner
    // message names none.
    const QString innerFrom = bare(m.attribute(u"from").value_or(QString()));
    if (innerFrom == ownBareJid_) {
        event.isOutgoing = true;
        event.peer = bare(m.attribute(u"to").value_or(QString()));
    } else {
        event.peer = innerFrom.isEmpty() ? senderOf(stanza) : innerFrom;
    }
    event.body = body;
    event.stanzaId = stanzaIdOf(m);
    event.originId = originIdOf(m);
    event.messageId = event.originId;
    event.replyToStanzaId = replyIdOf(m);
    setMedia(event, m);
    return event;
}

// The order of the checks decides what a stanza with several elements means. An edit has a body as
// well, so replace must be tested before the body or the edit would show up as a new message.
std::optional<XmppEvent> StanzaParser::parsePlain(const XmlElement &stanza) const {
    const QString sender = senderOf(stanza);

    if (const auto replaceId = replaceIdOf(stanza); findChild(stanza, u"replace", ns::correct)) {
        return XmppEvent{.type = XmppEventType::edited, .peer = sender, .body = bodyOf(stanza),
                         .stanzaId = replaceId, .isEdit = true};
    }
    if (findChild(stanza, u"retract", ns::retract))
        return XmppEvent{.type = XmppEventType::retracted, .peer = sender, .stanzaId = retractedIdOf(stanza)};
    if (const XmlElement *deleted = findChild(stanza, u"conversation-deleted", ns::conversationDelete)) {
        // The peer is the conversation named in the element, else the sender. originId carries the
        // sender's address here, not a message id.
        return XmppEvent{.type = XmppEventType::conversationDeleted,
                         .peer = deleted->attribute(u"conversation-id").value_or(sender), .originId = sender};
    }

    const XmlElement *displayed = findChild(stanza, u"displayed", ns::markers);
    const XmlElement *receipt = receiptOf(stanza);
    const auto body = bodyOf(stanza);
    const auto media = mediaOf(stanza);
    // An empty body alone does not make a message, so a marker, receipt or chat state beside it is
    // still read below. With real content those elements are ignored.
    if ((body && !body->isEmpty()) || media) {
        XmppEvent event{.type = XmppEventType::message};
        // Decrypted messages from the archive get their direction and peer here, as
        // parseArchiveResult adds only the time to them; parseCarbon sets both again itself.
        event.isOutgoing = sender == ownBareJid_;
        event.peer = event.isOutgoing ? recipientOf(stanza) : sender;
        event.body = body;
        event.stanzaId = stanzaIdOf(stanza);
        event.originId = originIdOf(stanza);
        event.messageId = event.originId;
        event.replyToStanzaId = replyIdOf(stanza);
        setMedia(event, stanza);
        setReceiptRequest(event, stanza);
        return event;
    }
    // A marker or receipt takes precedence over a chat state in the same stanza.
    if (const auto state = chatStateOf(stanza); state && !displayed && !receipt)
        return XmppEvent{.type = XmppEventType::chatState, .peer = sender, .body = state};
    if (displayed)
        return XmppEvent{.type = XmppEventType::displayed, .peer = sender, .stanzaId = displayed->attribute(u"id")};
    if (receipt)
        return XmppEvent{.type = XmppEventType::delivered, .peer = sender, .stanzaId = receipt->attribute(u"id")};
    return std::nullopt;
}

// Decrypts the payload, rebuilds a plain message from it and sends that through parseAt again.
// Missing crypto, empty text, a failed decryption or a forbidden wrapper in the content all end in
// none.
QCoro::Task<std::optional<XmppEvent>> StanzaParser::parseEncrypted(XmlElement stanza, int depth) {
    if (!crypto_)
        co_return std::nullopt;
    // Relies on parseAt having found the openpgp element; without it this would dereference null.
    const QString text = findChild(stanza, u"openpgp", ns::openpgp)->innerText().trimmed();
    if (text.isEmpty())
        co_return std::nullopt;
    const QString to = stanza.attribute(u"to").value_or(QString());
    const QString from = stanza.attribute(u"from").value_or(QString());
    const QString signer = !bare(from).isEmpty() ? bare(from) : to;

    // Waits for the peer's key before decrypting, and only when it is not known yet. The own
    // address is left out, so own messages seen on other devices cause no fetch.
    if (fetchKey_ && bare(signer) != ownBareJid_ && !crypto_->hasPeerKey(bare(signer))) {
        try {
            auto fetching = fetchKey_(bare(signer));
            co_await std::move(fetching);
        } catch (...) {
            // Decryption below then fails verification and drops the message.
        }
    }

    std::optional<QString> plain;
    try {
        auto decrypting = crypto_->decryptFrom(text, signer);
        plain = co_await std::move(decrypting);
    } catch (...) {
        plain.reset();
    }
    // An exception and an empty result are treated alike: the message is dropped.
    if (!plain)
        co_return std::nullopt;

    // The decrypted content becomes a plain message from the same sender:
    // the payload's elements (or, without a payload, whatever was decrypted)
    // under the outer message's addresses and origin-id.
    XmlElement message(QStringLiteral("message"));
    message.appendAttribute(QStringLiteral("type"), QStringLiteral("chat"));
    if (!to.isEmpty())
        message.appendAttribute(QStringLiteral("to"), to);
    if (!from.isEmpty())
        message.appendAttribute(QStringLiteral("from"), from);
    // The origin-id also becomes the id attribute of the rebuilt message; the outer stanza's own
    // id attribute is not carried over.
    const auto outerOriginId = originIdOf(stanza);
    if (outerOriginId) {
        message.appendAttribute(QStringLiteral("id"), *outerOriginId);
        XmlElement originId(QStringLiteral("origin-id"));
        originId.appendAttribute(QStringLiteral("xmlns"), QStringLiteral("urn:xmpp:sid:0"));
        originId.appendAttribute(QStringLiteral("id"), *outerOriginId);
        message.appendChild(std::move(originId));
    }
    // Content that does not parse as XML leaves this empty and is added as plain text below.
    std::optional<XmlElement> decrypted;
    try {
        decrypted = vexal::XmlDocument::parse(*plain);
    } catch (...) {
    }
    std::optional<QString> innerReplaceId;
    if (!decrypted) {
        message.appendText(*plain);
    } else if (const XmlElement *found = findDescendant(*decrypted, u"payload")) {
        XmlElement &payload = const_cast<XmlElement &>(*found);
        // Must be read before the children are moved out, as the payload no longer holds its
        // replace element afterwards.
        innerReplaceId = replaceIdOf(payload);
        // The decrypted tree is ours: its elements move over rather than being copied.
        for (std::size_t i = 0; i < payload.children().size(); ++i) {
            if (payload.children()[i].isElement())
                message.appendChild(payload.takeChild(i));
        }
    } else {
        message.appendChild(std::move(*decrypted));
        // Read from the message, since the decrypted tree has just been moved into it.
        innerReplaceId = replaceIdOf(message);
    }

    // The rebuilt message must not be taken for an archive result or carbon:
    // those wrappers are trusted only from the account itself.
    if (findChild(message, u"openpgp", ns::openpgp) || findChild(message, u"result", ns::mam)
        || findChild(message, u"sent", ns::carbons) || findChild(message, u"received", ns::carbons))
        co_return std::nullopt;
    auto parsing = parseAt(std::move(message), depth + 1);
    auto event = co_await std::move(parsing);
    // The id from the encrypted content wins over the one on the outer stanza. If the rebuilt
    // message held a replace element itself, the event is already an edit and asEdit leaves it
    // alone.
    co_return asEdit(std::move(event), innerReplaceId ? innerReplaceId : replaceIdOf(stanza));
}

// Reads the copy of a message that another device of the account sent or received. The wrapper
// gives the direction: for a sent copy the peer is the inner recipient, for a received one the
// inner sender.
QCoro::Task<std::optional<XmppEvent>> StanzaParser::parseCarbon(XmlElement stanza, bool received, int depth) {
    // Looked up again because this coroutine has its own copy of the stanza. If both wrappers are
    // present, received is the one used.
    const XmlElement *wrapper = findChild(stanza, received ? u"received" : u"sent", ns::carbons);
    const XmlElement *forwarded = wrapper ? findChild(*wrapper, u"forwarded", ns::forward) : nullptr;
    const XmlElement *inner = forwarded ? findChild(*forwarded, u"message") : nullptr;
    if (!inner)
        co_return std::nullopt;
    const XmlElement m = *inner;
    const bool isOutgoing = !received;
    const QString to = bare(m.attribute(u"to").value_or(QString()));
    const QString from = bare(m.attribute(u"from").value_or(QString()));
    const QString peer = isOutgoing ? to : from;

    if (findChild(m, u"openpgp", ns::openpgp)) {
        auto parsing = parseAt(m, depth + 1);
        auto event = co_await std::move(parsing);
        if (event) {
            // The wrapper's direction and peer replace those that the inner parse worked out.
            event->isOutgoing = isOutgoing;
            event->peer = peer;
            co_return event;
        }
    }
    // A retracted element marks a message that was already removed and may name it by its own id,
    // else the message's id attribute is used. A retract element is the request to remove another
    // message.
    if (const XmlElement *retracted = findChild(m, u"retracted", ns::retract)) {
        co_return XmppEvent{.type = XmppEventType::retracted, .peer = peer,
                            .stanzaId = retracted->attribute(u"id") ? retracted->attribute(u"id") : m.attribute(u"id"),
                            .isOutgoing = isOutgoing};
    }
    if (findChild(m, u"retract", ns::retract)) {
        co_return XmppEvent{.type = XmppEventType::retracted, .peer = peer, .stanzaId = retractedIdOf(m),
                            .isOutgoing = isOutgoing};
    }
    const auto body = bodyOf(m);
    const auto media = mediaOf(m);
    // Without a body or media only a chat state is reported, so a copied marker or receipt alone
    // gives no event. Unlike in parsePlain, a body that is present but empty counts as content.
    if (!body && !media) {
        if (const auto state = chatStateOf(m))
            co_return XmppEvent{.type = XmppEventType::chatState, .peer = peer, .body = state, .isOutgoing = isOutgoing};
        co_return std::nullopt;
    }
    // Comes after the content check, so an edit in a carbon needs a body or media to be reported.
    if (findChild(m, u"replace", ns::correct)) {
        const auto origin = originIdOf(m);
        co_return XmppEvent{.type = XmppEventType::edited, .peer = peer, .body = body, .stanzaId = replaceIdOf(m),
                            .originId = origin, .messageId = origin, .isOutgoing = isOutgoing, .isEdit = true};
    }
    XmppEvent event{.type = XmppEventType::message, .peer = peer, .body = body, .stanzaId = stanzaIdOf(m)};
    event.originId = originIdOf(m);
    event.messageId = event.originId;
    event.replyToStanzaId = replyIdOf(m);
    setMedia(event, m);
    event.isOutgoing = isOutgoing;
    setReceiptRequest(event, m);
    co_return event;
}

// Reads one archived message. The fields common to every kind are put into base once, and the
// first matching element then fixes the type; content is looked at last. The caller marks the
// event as coming from the archive.
QCoro::Task<std::optional<XmppEvent>> StanzaParser::parseArchiveResult(XmlElement result, int depth) {
    const XmlElement *forwarded = findChild(result, u"forwarded", ns::forward);
    const XmlElement *inner = forwarded ? findChild(*forwarded, u"message") : nullptr;
    if (!inner)
        co_return std::nullopt;
    const auto timestamp = archiveTimestamp(*forwarded);
    const XmlElement m = *inner;

    if (findChild(m, u"openpgp", ns::openpgp)) {
        auto parsing = parseAt(m, depth + 1);
        auto event = co_await std::move(parsing);
        if (event) {
            // The time has to be added here: the delay element sits on the archive wrapper, which
            // the decrypted message no longer has.
            event->timestamp = timestamp;
            co_return event;
        }
    }

    // The archive holds both directions without saying which, so the inner from address decides. A
    // message from the own address has its recipient as the peer.
    const bool isOutgoing = bare(m.attribute(u"from").value_or(QString())) == ownBareJid_;
    const QString peer = bare(m.attribute(isOutgoing ? u"to" : u"from").value_or(QString()));
    const auto originId = originIdOf(m);
    const auto stanzaId = stanzaIdOf(m);
    XmppEvent base{.peer = peer, .isOutgoing = isOutgoing, .timestamp = timestamp};

    if (const XmlElement *retracted = findChild(m, u"retracted", ns::retract)) {
        base.type = XmppEventType::retracted;
        // When the retracted element has no id, the archived message's own stanza id is used.
        base.stanzaId = retracted->attribute(u"id") ? retracted->attribute(u"id") : stanzaId;
        co_return base;
    }
    if (findChild(m, u"retract", ns::retract)) {
        base.type = XmppEventType::retracted;
        base.stanzaId = retractedIdOf(m);
        co_return base;
    }
    if (findChild(m, u"replace", ns::correct)) {
        base.type = XmppEventType::edited;
        base.body = bodyOf(m);
        base.stanzaId = replaceIdOf(m);
        base.isEdit = true;
        co_return base;
    }
    if (const XmlElement *displayed = findChild(m, u"displayed", ns::markers)) {
        base.type = XmppEventType::displayed;
        base.stanzaId = displayed->attribute(u"id") ? displayed->attribute(u"id") : stanzaId;
        co_return base;
    }
    if (const XmlElement *receipt = receiptOf(m)) {
        base.type = XmppEventType::delivered;
        base.stanzaId = receipt->attribute(u"id") ? receipt->attribute(u"id") : stanzaId;
        co_return base;
    }
    const auto body = bodyOf(m);
    // An archived message with neither body nor media is dropped here, so old chat states are not
    // replayed.
    if (!body && !mediaOf(m))
        co_return std::nullopt;
    base.type = XmppEventType::message;
    base.body = body;
    base.stanzaId = stanzaId;
    base.originId = originId;
    base.messageId = originId;
    base.replyToStanzaId = replyIdOf(m);
    setMedia(base, m);
    setReceiptRequest(base, m);
    co_return base;
}

} // namespace ostrel
