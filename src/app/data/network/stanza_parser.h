#pragma once

#include "domain/xmpp_event.h"
#include "vexal/xml/xml_element.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

class MessageCrypto;

// Turns one received message stanza into at most one XmppEvent: live
// messages, carbon copies, archive results, forwarded messages, encrypted
// messages, corrections, retractions, receipts, markers, chat states and
// conversation-deleted notices. Wrappers are honoured only from the account.
class StanzaParser {
public:
    // Makes sure the signer's public key is known before decrypting (a first
    // message from a new contact would otherwise fail verification).
    using KeyFetcher = std::function<QCoro::Task<bool>(QString bareJid)>;

    StanzaParser(QString ownBareJid, MessageCrypto *crypto, KeyFetcher fetchKey = {});

    QCoro::Task<std::optional<XmppEvent>> parse(vexal::XmlElement stanza);

    // The event as a correction of message `id`; unchanged without an id or
    // when it already is one.
    static std::optional<XmppEvent> asEdit(std::optional<XmppEvent> event, const std::optional<QString> &id);

private:
    QCoro::Task<std::optional<XmppEvent>> parseAt(vexal::XmlElement stanza, int depth);
    QCoro::Task<std::optional<XmppEvent>> parseEncrypted(vexal::XmlElement stanza, int depth);
    QCoro::Task<std::optional<XmppEvent>> parseCarbon(vexal::XmlElement stanza, bool received, int depth);
    QCoro::Task<std::optional<XmppEvent>> parseArchiveResult(vexal::XmlElement result, int depth);
    std::optional<XmppEvent> parseForwarded(const vexal::XmlElement &stanza, const vexal::XmlElement &inner) const;
    std::optional<XmppEvent> parsePlain(const vexal::XmlElement &stanza) const;

    QString ownBareJid_;
    MessageCrypto *crypto_;
    KeyFetcher fetchKey_;
};

} // namespace ostrel
