// Archive paging and conversation deletion.
#include "data/network/xmpp_service.h"

#include "data/local/chat_database.h"
#include "data/network/outgoing_stanzas.h"
#include "data/network/xmpp_jid.h"
#include "vexal/client/vexal.h"
#include "vexal/log/log.h"
#include "vexal/plugins/mam/mam.h"
#include "vexal/plugins/mam/mam_fin.h"
#include "vexal/plugins/mam/mam_query.h"
#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/stanza/iq.h"
#include "vexal/transport/transport.h"

#include <QUuid>

namespace ostrel {

namespace {

constexpr int kPageSize = 50;
constexpr int kIqTimeoutSeconds = 8;

// Starts with a space so that calls can be chained straight after an element name. Only the value
// is escaped: a&b given for to becomes to="a&amp;b".
QString attr(const QString &name, const QString &value) {
    return u' ' + name + QStringLiteral("=\"") + escapeXmlAttribute(value) + u'"';
}

} // namespace

// Asks the archive for one page after another. The fin answers read here carry only paging data;
// the archived messages arrive as stanzas of their own. A failed page ends the run with a debug
// line, so a caller cannot tell a broken run from a finished one.
QCoro::Task<> XmppService::requestHistory(std::optional<QString> chatJid, std::optional<QString> since) {
    if (!initialized_ || !sessionReady_ || !client_)
        co_return;
    // The service may be destroyed while a page is awaited, so this token is checked before
    // client_ is used again. A page that throws needs no check, because it just ends the loop.
    const std::weak_ptr<int> alive = lifetime_;
    const vexal::Form filter = vexal::MAM::createFilter(since, chatJid);
    QString cursor;
    bool complete = false;
    // With full pages, 120 matching messages take three requests of 50, 50 and 20. The first has
    // no cursor and leaves out the after element.
    do {
        auto iq = std::make_shared<vexal::IQ>(true);
        iq->type = QStringLiteral("set");
        auto query = std::make_shared<vexal::MAMQuery>();
        vexal::RSMSet set;
        set.max = kPageSize;
        if (!cursor.isEmpty())
            set.after = cursor;
        query->set = set;
        query->form = filter;
        // Reverses the order inside a page, while the cursor still moves forward through the
        // archive.
        query->flipPage = true;
        iq->payload = query;
        try {
            auto sending = vexal::IQ::send(iq, client_->transport(), {}, {}, kIqTimeoutSeconds);
            const vexal::IQ answer = co_await std::move(sending);
            if (alive.expired())
                co_return;
            const auto fin = std::dynamic_pointer_cast<vexal::MAMFin>(answer.payload);
            if (answer.type != u"result" || !fin) {
                complete = true;
            } else {
                complete = fin->complete;
                // Without a last id the cursor becomes empty and the loop stops, even if the page
                // was not marked complete. Otherwise the first page would be requested again.
                cursor = fin->set && fin->set->last ? *fin->set->last : QString();
            }
        } catch (const std::exception &error) {
            vexal::Log::current().debug(QStringLiteral("[syncHistory] page failed: ") + QString::fromUtf8(error.what()));
            complete = true;
        }
    } while (!complete && !cursor.isEmpty());
}

QCoro::Task<> XmppService::_syncHistory() {
    try {
        auto requesting = requestHistory();
        co_await std::move(requesting);
    } catch (const std::exception &error) {
        vexal::Log::current().error(QStringLiteral("[syncHistory] ") + QString::fromUtf8(error.what()));
    }
}

// The open conversation is compared after the deletion, so one opened in the meantime is closed
// too.
QCoro::Task<> XmppService::_wipeConversation(QString peer) {
    auto deleting = database_.deleteChat(peer);
    co_await std::move(deleting);
    if (activeConversation_ == peer)
        activeConversation_.reset();
}

// The local copy goes first, and a failed send is only logged, so the deletion stands on this
// device either way.
QCoro::Task<> XmppService::deleteConversation(QString jid) {
    const QString peer = normalizeJid(jid);
    const std::weak_ptr<int> alive = lifetime_;
    auto wiping = _wipeConversation(peer);
    co_await std::move(wiping);
    // The token is tested first because the other two conditions read members. A chat with the own
    // address is deleted locally and not reported.
    if (alive.expired() || peer == ownBareJid_ || !initialized_)
        co_return;
    try {
        _sendRaw(QStringLiteral("<iq") + attr(QStringLiteral("type"), QStringLiteral("set"))
                 + attr(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces))
                 + attr(QStringLiteral("to"), ownBareJid_)
                 + QStringLiteral("><delete-conversation xmlns=\"urn:yourapp:conversation-delete:1\"")
                 + attr(QStringLiteral("conversation-id"), peer) + attr(QStringLiteral("scope"), QStringLiteral("both"))
                 + QStringLiteral("/></iq>"));
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[deleteConversation] ") + peer + QStringLiteral(" failed: ")
                                      + QString::fromUtf8(error.what()));
    }
}

// For the own address me@x, the id me@x|bob@x yields bob@x. Without a pair, the id is tried as an
// address and then the sender.
std::optional<QString> XmppService::conversationPeerFromDeleted(const std::optional<QString> &id,
                                                                const QString &sender) const {
    if (id && id->contains(u'|')) {
        const QStringList parts = id->split(u'|');
        for (const QString &part : parts) {
            if (part != ownBareJid_)
                return part;
        }
        // Reached when both sides are the own address, as in a chat with oneself.
        return parts.first();
    }
    if (id && id->contains(u'@') && normalizeJid(*id) != ownBareJid_)
        return normalizeJid(*id);
    if (sender.contains(u'@') && normalizeJid(sender) != ownBareJid_)
        return normalizeJid(sender);
    return id;
}

QCoro::Task<> XmppService::_onConversationDeleted(XmppEvent event) {
    const QString sender = event.originId.value_or(QString());
    const auto target = conversationPeerFromDeleted(event.peer, sender);
    // The own account may delete any conversation, a contact only the one with themselves: bob@x
    // can remove me@x|bob@x but not me@x|carol@x.
    if (sender != ownBareJid_ && target != sender)
        co_return;
    // An empty sender equals an empty target in the test above, so emptiness is checked
    // separately.
    if (!target || target->isEmpty())
        co_return;
    auto wiping = _wipeConversation(*target);
    co_await std::move(wiping);
}

} // namespace ostrel
