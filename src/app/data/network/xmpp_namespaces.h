/*
 * Holds the XML namespace strings that stanza readers match against and stanza writers put on
 * their elements. They are compared as whole strings, so a version suffix is part of the identity
 * and changing one character stops matching elements from being recognised.
 */
#pragma once

#include <QString>

namespace ostrel::ns {

// XmppService::_enableCarbons spells this value out in its request, so the two must be changed
// together.
inline const QString carbons = QStringLiteral("urn:xmpp:carbons:2");
inline const QString mam = QStringLiteral("urn:xmpp:mam:2");
inline const QString forward = QStringLiteral("urn:xmpp:forward:0");
inline const QString openpgp = QStringLiteral("urn:xmpp:openpgp:0");
inline const QString sid = QStringLiteral("urn:xmpp:sid:0");
inline const QString reply = QStringLiteral("urn:xmpp:message-reply:0");
// The system's own receipts namespace, and XEP-0184's, which other clients speak.
inline const QString receipts = QStringLiteral("urn:xmpp:receipts:0");
// Differs from the one above only by the ":0" suffix; a receipt request is answered in the
// namespace it came in, so the two are not interchangeable.
inline const QString standardReceipts = QStringLiteral("urn:xmpp:receipts");
inline const QString markers = QStringLiteral("urn:xmpp:chat-markers:0");
inline const QString chatStates = QStringLiteral("http://jabber.org/protocol/chatstates");
// chatStateOf accepts this form as well as the one above.
inline const QString chatStatesShort = QStringLiteral("urn:xmpp:chatstates");
inline const QString correct = QStringLiteral("urn:xmpp:message-correct:0");
inline const QString retract = QStringLiteral("urn:xmpp:message-retract:1");
inline const QString conversationDelete = QStringLiteral("urn:yourapp:conversation-delete:1");
inline const QString delay = QStringLiteral("urn:xmpp:delay");
// mediaOf looks for this as an xmlns written on the attachment element itself.
inline const QString media = QStringLiteral("ostrel:media");
inline const QString eme = QStringLiteral("urn:xmpp:eme:0");
inline const QString upload = QStringLiteral("urn:xmpp:http:upload:0");
inline const QString pubsub = QStringLiteral("http://jabber.org/protocol/pubsub");
inline const QString pep = QStringLiteral("urn:xmpp:pep:0");
inline const QString search = QStringLiteral("jabber:iq:search");
inline const QString standardStatus = QStringLiteral("ostrel:standard");
inline const QString xstatus = QStringLiteral("ostrel:xstatus");
inline const QString mood = QStringLiteral("http://jabber.org/protocol/mood");

} // namespace ostrel::ns
