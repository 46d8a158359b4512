/*
 * Maps short keys to the XML namespace strings of the protocol through one hash table. The table
 * is built on the first call and is only read after that. Namespaces::get upper-cases the key,
 * looks it up and returns the string by value; a key without an entry throws, so a misspelt key
 * cannot pass on an empty namespace.
 */
#include "vexal/stanza/namespaces.h"

#include <QHash>

#include <stdexcept>

namespace vexal {

QString Namespaces::get(const QString &key) {
    // Keys must be entered in upper case, since the lookup upper-cases what it is given and would
    // not find a lower-case entry. Keys that look alike stand for different namespaces: STREAM is
    // not JABBER_STREAM, and VER is roster versioning while VERSION is jabber:iq:version.
    static const QHash<QString, QString> registry{
        {QStringLiteral("ATOM"), QStringLiteral("http://www.w3.org/2005/Atom")},
        {QStringLiteral("HTTPBIND"), QStringLiteral("http://jabber.org/protocol/httpbind")},
        {QStringLiteral("CLIENT"), QStringLiteral("jabber:client")},
        {QStringLiteral("AUTH"), QStringLiteral("jabber:iq:auth")},
        {QStringLiteral("ROSTER"), QStringLiteral("jabber:iq:roster")},
        {QStringLiteral("PROFILE"), QStringLiteral("jabber:iq:profile")},
        {QStringLiteral("PREAPPROVAL"), QStringLiteral("urn:xmpp:features:pre-approval")},
        {QStringLiteral("COMPONENT"), QStringLiteral("jabber:component:accept")},
        {QStringLiteral("DISCO_INFO"), QStringLiteral("http://jabber.org/protocol/disco#info")},
        {QStringLiteral("DISCO_ITEMS"), QStringLiteral("http://jabber.org/protocol/disco#items")},
        {QStringLiteral("MUC"), QStringLiteral("http://jabber.org/protocol/muc")},
        {QStringLiteral("SASL"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl")},
        {QStringLiteral("STREAM"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-streams")},
        {QStringLiteral("FORMS"), QStringLiteral("jabber:x:data")},
        {QStringLiteral("PUBSUB"), QStringLiteral("http://jabber.org/protocol/pubsub")},
        {QStringLiteral("JABBER_STREAM"), QStringLiteral("http://etherx.jabber.org/streams")},
        {QStringLiteral("FRAMING"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-framing")},
        {QStringLiteral("BIND"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-bind")},
        {QStringLiteral("RSM"), QStringLiteral("http://jabber.org/protocol/rsm")},
        {QStringLiteral("MAM"), QStringLiteral("urn:xmpp:mam:2")},
        {QStringLiteral("STARTTLS"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-tls")},
        {QStringLiteral("SESSION"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-session")},
        {QStringLiteral("MARKERS"), QStringLiteral("urn:xmpp:chat-markers:0")},
        {QStringLiteral("VER"), QStringLiteral("urn:xmpp:features:rosterver")},
        {QStringLiteral("VERSION"), QStringLiteral("jabber:iq:version")},
        {QStringLiteral("STANZAS"), QStringLiteral("urn:ietf:params:xml:ns:xmpp-stanzas")},
        {QStringLiteral("XML"), QStringLiteral("http://www.w3.org/XML/1998/namespace")},
        {QStringLiteral("INBOX"), QStringLiteral("urn:xmpp:inbox:1")},
    };
    // "disco_info" and "Disco_Info" both become "DISCO_INFO"; blanks are not trimmed, so "MUC " is
    // not found.
    const auto found = registry.constFind(key.toUpper());
    if (found == registry.constEnd())
        throw std::out_of_range("namespace not registered: " + key.toStdString());
    return *found;
}

} // namespace vexal
