/*
 * Plays the server side of an XMPP login over a ScriptedPeer. Each text the client writes arrives
 * in receive(), which looks at how it starts, updates the flags and counters and pushes the reply
 * at once. The normal path is open, auth, a second open, then either bind and enable or resume.
 * Tests set the public switches before connecting and read the counters afterwards.
 */
#pragma once

#include "scripted_native_link.h"

#include <QRegularExpression>
#include <QString>

#include <memory>

namespace vexal::testing {

// A tiny XMPP-over-WebSocket server behind a scripted native link: opens the
// stream, takes PLAIN, binds, enables or resumes stream management and
// answers acknowledgement requests. Enough to drive a client's negotiation.
class FakeXmppServer {
public:
    explicit FakeXmppServer(QString domain = QStringLiteral("example.org"))
        : peer(std::make_shared<ostrel::testing::ScriptedPeer>()), domain_(std::move(domain)) {
        // The handler keeps this, so the server must stay in place and outlive the client's
        // writes; tests declare it before the client.
        peer->onReceive = [this](const QString &text) { receive(text); };
    }

    std::shared_ptr<ostrel::testing::ScriptedPeer> peer;
    QString password = QStringLiteral("secret");
    bool offerStreamManagement = true;
    bool acceptResume = true;
    bool answerEnable = true;
    bool refuseEnable = false; // answers <enable> with <failed>
    // Sent both as the id in <enabled> and as previd in <resumed>; the client's own previd is not
    // compared with it.
    QString streamId = QStringLiteral("stream-1");
    int handledByServer = 0; // stanzas of the client the server counted
    int binds = 0;
    int opens = 0;
    // Stays empty until a <resume> arrives, which lets a test prove that none was sent.
    QString lastResume;

private:
    static QString idOf(const QString &text) {
        // Accepts either quote style and yields an empty string when there is no id.
        static const QRegularExpression id(QStringLiteral("id=['\"]([^'\"]+)['\"]"));
        return id.match(text).captured(1);
    }

    void receive(const QString &text) {
        if (text.startsWith(u"<open")) {
            ++opens;
            peer->push(QStringLiteral("<open xmlns='urn:ietf:params:xml:ns:xmpp-framing' from='%1' id='s%2' version='1.0'/>")
                           .arg(domain_)
                           .arg(opens));
            QString features = QStringLiteral("<stream:features xmlns:stream='http://etherx.jabber.org/streams'>");
            // The first open is offered PLAIN. The flag is not reset after a successful login, so
            // later opens get the bind features.
            if (!authenticated_) {
                features += QStringLiteral("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>"
                                           "<mechanism>PLAIN</mechanism></mechanisms>");
            } else {
                features += QStringLiteral("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>");
                if (offerStreamManagement)
                    features += QStringLiteral("<sm xmlns='urn:xmpp:sm:3'/>");
            }
            peer->push(features + QStringLiteral("</stream:features>"));
        } else if (text.startsWith(u"<auth")) {
            // The explicit length 4 keeps the NUL bytes around "me"; without it the array would
            // end at the first one. The encoded bytes are NUL, me, NUL, password.
            const QString expected =
                QString::fromLatin1(QByteArray("\0me\0", 4).append(password.toUtf8()).toBase64());
            // Including the surrounding brackets makes the whole element text match, not just a
            // part of it.
            if (text.contains(u'>' + expected + u'<')) {
                authenticated_ = true;
                peer->push(QStringLiteral("<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>"));
            } else {
                peer->push(QStringLiteral("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/>"
                                          "<text>wrong password</text></failure>"));
            }
        } else if (text.startsWith(u"<iq") && text.contains(u"xmpp-bind")) {
            ++binds;
            peer->push(QStringLiteral("<iq type='result' id='%1'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
                                      "<jid>me@%2/desk</jid></bind></iq>")
                           .arg(idOf(text), domain_));
        } else if (text.startsWith(u"<enable")) {
            // A refusal wins over answerEnable. With both switches false the request gets no reply
            // at all, and stanzas stay uncounted.
            streamManaged_ = answerEnable && !refuseEnable;
            if (refuseEnable)
                peer->push(QStringLiteral("<failed xmlns='urn:xmpp:sm:3'>"
                                          "<unexpected-request xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></failed>"));
            else if (answerEnable)
                peer->push(QStringLiteral("<enabled xmlns='urn:xmpp:sm:3' id='%1' resume='true'/>").arg(streamId));
        } else if (text.startsWith(u"<resume")) {
            // A refused resume leaves counting off until the client sends <enable>. An accepted
            // one reports handledByServer, which a test may set beforehand to pretend that earlier
            // stanzas arrived.
            lastResume = text;
            streamManaged_ = acceptResume;
            if (acceptResume)
                peer->push(QStringLiteral("<resumed xmlns='urn:xmpp:sm:3' previd='%1' h='%2'/>")
                               .arg(streamId)
                               .arg(handledByServer));
            else
                peer->push(QStringLiteral("<failed xmlns='urn:xmpp:sm:3'><item-not-found "
                                          "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></failed>"));
        } else if (text.startsWith(u"<message") || text.startsWith(u"<presence")
                   || text.startsWith(u"<iq")) {
            if (streamManaged_)
                ++handledByServer;
        }
    }

    QString domain_;
    bool authenticated_ = false;
    bool streamManaged_ = false;
};

} // namespace vexal::testing
