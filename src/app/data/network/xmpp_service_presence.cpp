// Own presence, contacts' presence and subscriptions.
#include "data/network/xmpp_service.h"

#include "data/local/chat_database.h"
#include "data/network/outgoing_stanzas.h"
#include "data/network/xml_lookup.h"
#include "data/network/xmpp_jid.h"
#include "data/network/xmpp_namespaces.h"
#include "vexal/log/log.h"
#include "vexal/plugins/mood/mood.h"
#include "vexal/stanza/presence.h"
#include <QStringList>

namespace ostrel {

namespace {

// Starts with a space so that calls can be chained directly after an element name: "to" and "a@b"
// give  to="a@b". Only the value is escaped, so the name must be a fixed, valid one.
QString attr(const QString &name, const QString &value) {
    return u' ' + name + QStringLiteral("=\"") + escapeXmlAttribute(value) + u'"';
}

// Treats a missing value and an empty one alike, so callers need not tell them apart.
bool filled(const std::optional<QString> &value) { return value && !value->isEmpty(); }

// Builds a complete stanza, for example <presence to="a@b" type="subscribe"/>. Both values pass
// through attr and are escaped there.
QString subscriptionXml(const QString &to, const QString &type) {
    return QStringLiteral("<presence") + attr(QStringLiteral("to"), to) + attr(QStringLiteral("type"), type)
        + QStringLiteral("/>");
}

// An extension attribute: from the library's parsed extensions first, else
// from the child element itself.
std::optional<QString> extensionAttribute(const vexal::Presence &presence, const vexal::XmlElement &element,
                                          const QString &name, const QString &xmlNamespace, const QString &attribute) {
    // Matches parsed extensions by name alone, without the namespace. The first match decides: if
    // it lacks the attribute, the result is empty and the child element is not consulted.
    for (const auto &extension : presence.extensions) {
        if (extension.name == name)
            return extension.attribute(attribute);
    }
    return attributeOf(findChild(element, name, xmlNamespace), attribute);
}

} // namespace

// Builds the whole presence as text from the given values alone. Each update therefore has to
// carry everything that should stay visible, not just what changed.
QString XmppService::buildPresenceXml(const std::optional<QString> &show, const std::optional<QString> &standardId,
                                      const std::optional<QString> &statusText, bool birthday,
                                      const std::optional<QString> &xstatusDesc,
                                      const std::optional<QString> &xstatusId) {
    QString out = QStringLiteral("<presence>");
    // "online" is left out because in XMPP a presence without a show element already means plainly
    // available.
    if (filled(show) && *show != u"online")
        out += QStringLiteral("<show>") + escapeXmlText(*show) + QStringLiteral("</show>");
    if (filled(statusText))
        out += QStringLiteral("<status>") + escapeXmlText(*statusText) + QStringLiteral("</status>");
    if (filled(standardId))
        out += QStringLiteral("<standard xmlns=\"ostrel:standard\"") + attr(QStringLiteral("show"), *standardId)
            + QStringLiteral("/>");
    if (xstatusId || birthday || filled(xstatusDesc)) {
        out += QStringLiteral("<xstatus xmlns=\"ostrel:xstatus\"");
        if (filled(xstatusId))
            out += attr(QStringLiteral("id"), *xstatusId);
        if (birthday)
            out += attr(QStringLiteral("birthday"), QStringLiteral("true"));
        if (filled(xstatusDesc))
            out += attr(QStringLiteral("desc"), *xstatusDesc);
        out += QStringLiteral("/>");
    }
    // Tells contacts to drop an earlier status when none is set now. Show does not count here:
    // "away" with nothing else gives <show>away</show> followed by the clear element. _onPresence
    // reads that attribute into clearStatus on the other side.
    if (!filled(standardId) && !filled(xstatusId) && !birthday && !filled(xstatusDesc) && !filled(statusText))
        out += QStringLiteral("<xstatus xmlns=\"ostrel:xstatus\" clear=\"true\"/>");
    return out + QStringLiteral("</presence>");
}

void XmppService::broadcastStatus(const std::optional<QString> &show, const std::optional<QString> &standardId,
                                  const std::optional<QString> &statusText, bool birthday,
                                  const std::optional<QString> &xstatusDesc, const std::optional<QString> &xstatusId) {
    // Without a client the update is dropped, not queued, so the caller has to broadcast again
    // once one exists.
    if (initialized_)
        _sendRaw(buildPresenceXml(show, standardId, statusText, birthday, xstatusDesc, xstatusId));
}

void XmppService::subscribePresence(const QString &jid) {
    if (initialized_)
        _sendRaw(subscriptionXml(normalizeJid(jid), QStringLiteral("subscribe")));
}

// Asks for the presence of each stored conversation partner. The session list is read once, so a
// chat created during the run is not included.
QCoro::Task<> XmppService::_bootstrapSubscriptions() {
    const std::weak_ptr<int> alive = lifetime_;
    try {
        auto reading = database_.getAllSessions();
        const auto sessions = co_await std::move(reading);
        for (const ChatSession &session : sessions) {
            if (alive.expired() || !initialized_)
                co_return;
            // Sessions without an address, and the chat with oneself, have nobody to subscribe to.
            if (session.remoteJid.isEmpty() || session.remoteJid == ownBareJid_)
                continue;
            // The inner try keeps one address that cannot be sent from ending the loop for the
            // remaining sessions.
            try {
                _sendRaw(subscriptionXml(normalizeJid(session.remoteJid), QStringLiteral("subscribe")));
            } catch (...) {
            }
        }
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[presence] bootstrap failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> XmppService::_approveSubscription(QString jid) {
    const std::weak_ptr<int> alive = lifetime_;
    // Only people the user already converses with see the presence; a
    // stranger's request waits (the server offers it again at the next login).
    auto finding = database_.getSession(jid);
    // A missing session ends the matter silently: no approval, no refusal and no event.
    const auto session = co_await std::move(finding);
    if (!session || alive.expired())
        co_return;
    if (initialized_)
        _sendRaw(subscriptionXml(jid, QStringLiteral("subscribed")));
    // Approval covers only one direction, letting the peer see this account. Asking in return is
    // what brings the peer's presence here.
    subscribePresence(jid);
    events_.add(XmppEvent{.type = XmppEventType::subscriptionGranted, .peer = jid});
}

// Sorts out subscription traffic and the account's own presence first, then turns the rest into
// stored session fields. The shared pointer keeps the stanza alive across the awaits.
QCoro::Task<> XmppService::_onPresence(std::shared_ptr<vexal::Presence> presence) {
    const std::weak_ptr<int> alive = lifetime_;
    try {
        const QString peer = bare(presence->from ? presence->from->full() : QString());
        // A sender without "@", such as a bare server name, is not a person and has no
        // conversation to update. A missing sender becomes an empty string and stops here too.
        if (peer.isEmpty() || !peer.contains(u'@'))
            co_return;
        const QString type = presence->type.value_or(QString());
        static const QStringList subscriptionTypes = {QStringLiteral("subscribe"), QStringLiteral("subscribed"),
                                                      QStringLiteral("unsubscribe"), QStringLiteral("unsubscribed"),
                                                      QStringLiteral("probe")};
        // None of these types says whether the contact is online, so they must not reach the
        // storing part below. Only "subscribe" causes any action; the others end here.
        if (subscriptionTypes.contains(type)) {
            if (type == u"subscribe") {
                auto approving = _approveSubscription(peer);
                co_await std::move(approving);
            }
            co_return;
        }
        // The server echoes the account's own presence, and other resources of
        // the account announce theirs: neither is a contact. Nothing is stored
        // and no event asks the conversation list to refresh.
        if (peer == ownBareJid_)
            co_return;
        // An available presence normally carries no type at all. Any other type that gets this
        // far, such as "unavailable", counts as offline.
        const bool available = type.isEmpty() || type == u"available";
        const vexal::XmlElement element = presence->toXml();

        std::optional<QString> show = presence->show;
        std::optional<QString> statusText;
        // The library's field is preferred and the child element is the fallback. Text of blanks
        // only counts as no status, and surrounding blanks are removed before storing.
        if (presence->status && !presence->status->trimmed().isEmpty())
            statusText = presence->status->trimmed();
        else if (const auto *status = findChild(element, u"status"); status && !status->innerText().trimmed().isEmpty())
            statusText = status->innerText().trimmed();
        std::optional<QString> moodValue;
        std::optional<QString> moodText;
        // The first mood payload wins. Without one both values stay empty and are passed to
        // setSessionMood like that.
        for (const auto &payload : presence->payloads) {
            if (const auto mood = std::dynamic_pointer_cast<vexal::Mood>(payload)) {
                moodValue = mood->value;
                moodText = mood->text;
                break;
            }
        }

        // Presence of the element is tracked apart from its show attribute, because an element
        // without show means "cleared" while no element at all says nothing about the status.
        bool standardPresent = false;
        std::optional<QString> parsedStandardShow;
        bool parsedStandard = false;
        for (const auto &extension : presence->extensions) {
            if (extension.name == u"standard") {
                parsedStandard = true;
                parsedStandardShow = extension.attribute(u"show");
                break;
            }
        }
        standardPresent = parsedStandard || findChild(element, u"standard", ns::standardStatus);
        std::optional<QString> standardShow =
            extensionAttribute(*presence, element, QStringLiteral("standard"), ns::standardStatus, QStringLiteral("show"));
        std::optional<QString> xstatusId =
            extensionAttribute(*presence, element, QStringLiteral("xstatus"), ns::xstatus, QStringLiteral("id"));
        // Only the exact text "true" counts, which is what buildPresenceXml writes. A missing
        // attribute compares as false.
        bool birthday = extensionAttribute(*presence, element, QStringLiteral("xstatus"), ns::xstatus,
                                           QStringLiteral("birthday")) == u"true";
        std::optional<QString> desc =
            extensionAttribute(*presence, element, QStringLiteral("xstatus"), ns::xstatus, QStringLiteral("desc"));
        const auto clear =
            extensionAttribute(*presence, element, QStringLiteral("xstatus"), ns::xstatus, QStringLiteral("clear"));

        // Three forms ask for clearing: a standard element without a usable show, a parsed one
        // whose show is empty, and clear="true". An offline presence never does. Example:
        // available with show="" gives true, available with neither element gives false.
        const bool clearStatus = available
            && ((standardPresent && !filled(standardShow)) || (parsedStandard && parsedStandardShow == u"")
                || clear == u"true");
        // Whatever status an offline stanza carries is discarded, so the values handed to
        // setSessionPresence describe nothing but the contact's absence.
        if (!available) {
            show.reset();
            standardShow.reset();
            statusText.reset();
            xstatusId.reset();
            desc.reset();
            birthday = false;
        }
        auto storing = database_.setSessionPresence(peer, available, clearStatus, show, standardShow, statusText,
                                                    birthday, desc, xstatusId);
        co_await std::move(storing);
        auto mooding = database_.setSessionMood(peer, moodValue, moodText);
        co_await std::move(mooding);
        // Comes after both writes, so whoever reacts to the event and reads the session finds
        // presence and mood already updated. The lifetime check is needed because events_ belongs
        // to the service.
        if (!alive.expired())
            events_.add(XmppEvent{.type = XmppEventType::presence, .peer = peer});
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[presence] ") + QString::fromUtf8(error.what()));
    }
}

} // namespace ostrel
