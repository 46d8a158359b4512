// Received message stanzas: parsing into events and applying them to the store.
#include "data/network/xmpp_service.h"

#include "data/local/chat_database.h"
#include "data/network/message_crypto.h"
#include "data/network/stanza_parser.h"
#include "data/network/xmpp_namespaces.h"
#include "vexal/log/log.h"
#include "vexal/stanza/message.h"

#include <QDateTime>
#include <QTimer>
#include <QUuid>

namespace ostrel {

namespace {

// Counted from the latest composing state; _applyChatState starts a new timer for each one.
constexpr auto kComposingTimeout = std::chrono::seconds(6);

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// Resumes once the events queued before it are handled: the stanzas that
// arrived with this one, a page's closing answer among them, are seen first,
// so the next page is asked for while this one is still being parsed.
QCoro::Task<> afterQueuedEvents() {
    vexal::Completion<bool> turn;
    // The lambda holds a copy of turn that shares its state with the local one, so completing the
    // copy resumes the wait below.
    QTimer::singleShot(0, [turn]() mutable { turn.complete(true); });
    co_await turn;
}

} // namespace

// Messages are parsed side by side but applied in order of arrival. Each call waits for the turn
// of the one before and completes its own when the next may go on. Every way out must complete the
// turn, or all later messages would wait forever.
QCoro::Task<> XmppService::_onMessage(std::shared_ptr<vexal::Message> message) {
    const std::weak_ptr<int> alive = lifetime_;
    vexal::Completion<std::monostate> turn;
    // Must run before the first suspension, since the order of these exchanges is the order of
    // arrival.
    const auto previousTurn = std::exchange(lastArrivalTurn_, turn);
    std::optional<XmppEvent> event;
    co_await afterQueuedEvents();
    if (alive.expired()) {
        turn.complete({});
        co_return;
    }
    try {
        // Parsing can outlast the service, so the key lookup tests the token before it calls a
        // member.
        StanzaParser parser(ownBareJid_, &pgp_, [this, alive](QString jid) -> QCoro::Task<bool> {
            if (alive.expired())
                co_return false;
            auto ensuring = ensurePeerKey(jid);
            co_return co_await std::move(ensuring);
        });
        auto parsing = parser.parse(message->toXml());
        event = co_await std::move(parsing);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[receive] ") + QString::fromUtf8(error.what()));
    }
    // Waited for even when parsing failed. If A is slow and B is unreadable, completing B's turn
    // early would let C be applied before A.
    co_await previousTurn;
    if (!event || alive.expired()) {
        turn.complete({});
        co_return;
    }
    if (event->type == XmppEventType::message && event->fromArchive) {
        // Queued in turn; the next message need not wait for the store.
        auto storing = _persistIncoming(*event);
        // QCoro tasks start running when called, so the message has already been handed to
        // archiveBatch_ and the order holds although the next message goes ahead now.
        turn.complete({});
        try {
            co_await std::move(storing);
        } catch (const std::exception &error) {
            // The event is not announced when storing fails, and events waiting for this message
            // stay parked.
            vexal::Log::current().warning(QStringLiteral("[receive] ") + QString::fromUtf8(error.what()));
            co_return;
        }
        if (alive.expired())
            co_return;
        events_.add(*event);
        // Edits, retractions and receipts that came before their message are applied now that it
        // is stored. Each has its own try block, so one failure does not lose the rest.
        for (const XmppEvent &waiting : _takeAwaiting(*event)) {
            try {
                auto handling = _handleIncoming(waiting);
                co_await std::move(handling);
            } catch (const std::exception &error) {
                vexal::Log::current().warning(QStringLiteral("[receive] ") + QString::fromUtf8(error.what()));
            }
            if (alive.expired())
                co_return;
        }
        co_return;
    }
    try {
        if (event->fromArchive) {
            // What it refers to may still be on its way to the store.
            auto flushing = archiveBatch_.flushed();
            co_await std::move(flushing);
        }
        if (!alive.expired()) {
            auto handling = _handleIncoming(*event);
            co_await std::move(handling);
        }
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[receive] ") + QString::fromUtf8(error.what()));
    }
    // Unlike archived messages, these events keep their turn until they are fully applied, so the
    // next one finds their changes in the store.
    turn.complete({});
}

// Applies one event and then announces it through events_. An archived event whose target is
// missing returns early instead; it is announced when _onMessage replays it after the target is
// stored.
QCoro::Task<> XmppService::_handleIncoming(XmppEvent event) {
    const std::weak_ptr<int> alive = lifetime_;
    switch (event.type) {
    case XmppEventType::message: {
        auto persisting = _persistIncoming(event);
        co_await std::move(persisting);
        if (alive.expired())
            co_return;
        // Receipts and read markers answer live messages from others, not history or copies of the
        // account's own messages.
        if (!event.isOutgoing && !event.fromArchive && event.peer) {
            const auto id = event.originId ? event.originId : event.stanzaId;
            if (id) {
                if (event.wantsReceipt)
                    sendReceipt(*event.peer, *id, event.receiptNamespace.value_or(ns::receipts));
                if (activeConversation_ && *activeConversation_ == *event.peer)
                    markRead(*event.peer, *id);
            }
        }
        break;
    }
    case XmppEventType::edited: {
        // The edit must run in the same direction as its message, so a contact cannot change text
        // that this account sent.
        auto finding = _findTarget(event.stanzaId, event, true);
        if (auto target = co_await std::move(finding)) {
            if (event.body)
                target->body = *event.body;
            // An edit without a body keeps the old text but still marks the message. editedAt is
            // the time of handling here, not the time the edit was sent.
            target->isEdited = true;
            target->editedAt = nowMs();
            auto storing = database_.upsertMessage(*target);
            co_await std::move(storing);
        } else if (event.fromArchive) {
            // Only archived edits wait, because their message may come later in the sync. A live
            // edit without a target changes nothing but is still announced.
            _awaitTarget(event);
            co_return;
        }
        break;
    }
    case XmppEventType::retracted: {
        auto finding = _findTarget(event.stanzaId, event, true);
        if (auto target = co_await std::move(finding)) {
            // The message is written back in its retracted form, so its row stays in the store.
            target->retract();
            auto storing = database_.upsertMessage(*target);
            co_await std::move(storing);
        } else if (event.fromArchive) {
            _awaitTarget(event);
            co_return;
        }
        break;
    }
    case XmppEventType::chatState: {
        auto applying = _applyChatState(event);
        co_await std::move(applying);
        break;
    }
    case XmppEventType::delivered:
    case XmppEventType::displayed: {
        const qint64 status = event.type == XmppEventType::delivered ? ChatMessage::kDelivered : ChatMessage::kDisplayed;
        // Direction is not compared here, because a receipt comes from the other side than the
        // message it confirms.
        auto finding = _findTarget(event.stanzaId, event, false);
        auto target = co_await std::move(finding);
        // When raiseDeliveryStatus returns false nothing is written. Such an event is not parked
        // either, since waiting is for missing targets.
        if (target && target->raiseDeliveryStatus(status)) {
            auto storing = database_.upsertMessage(*target);
            co_await std::move(storing);
        } else if (!target && event.fromArchive) {
            _awaitTarget(event);
            co_return;
        }
        break;
    }
    case XmppEventType::conversationDeleted: {
        auto following = _onConversationDeleted(event);
        co_await std::move(following);
        break;
    }
    default:
        break;
    }
    // The branches above may have suspended, so the token is checked before events_ is touched.
    if (!alive.expired())
        events_.add(event);
}

// Parks an event under the id of the message it refers to. Each id in awaitingTarget_ stands once
// in awaitingOrder_, which gives the order of eviction.
void XmppService::_awaitTarget(const XmppEvent &event) {
    constexpr qsizetype kMaxAwaited = 1000;
    if (!event.stanzaId || event.stanzaId->isEmpty())
        return;
    auto &waiting = awaitingTarget_[*event.stanzaId];
    // An empty list means the id is new. Later events for the same id join the list without a
    // second entry in the order.
    if (waiting.isEmpty())
        awaitingOrder_.push_back(*event.stanzaId);
    waiting.push_back(event);
    // The limit counts ids, not events: the 1001st id drops the oldest one with everything parked
    // under it.
    while (awaitingOrder_.size() > kMaxAwaited)
        awaitingTarget_.remove(awaitingOrder_.takeFirst());
}

// An event may name its target by any of three ids, so all are tried. take() empties the entry, so
// a message whose originId equals its stanzaId does not yield the same events twice.
QList<XmppEvent> XmppService::_takeAwaiting(const XmppEvent &stored) {
    QList<XmppEvent> found;
    if (awaitingTarget_.isEmpty())
        return found;
    for (const auto &id : {stored.originId, stored.stanzaId, stored.messageId}) {
        if (!id)
            continue;
        if (const auto waiting = awaitingTarget_.take(*id); !waiting.isEmpty()) {
            awaitingOrder_.removeOne(*id);
            found += waiting;
        }
    }
    return found;
}

// Tries the id as a local id first and as a stanza id only if that finds nothing.
QCoro::Task<std::optional<ChatMessage>> XmppService::_findTarget(std::optional<QString> id, XmppEvent event,
                                                                 bool sameDirection) {
    if (!id)
        co_return std::nullopt;
    auto byLocal = database_.getByLocalId(*id);
    auto target = co_await std::move(byLocal);
    if (!target) {
        auto byStanza = database_.getByStanzaId(*id);
        target = co_await std::move(byStanza);
    }
    // The target must belong to the event's own chat, so an id from another conversation has no
    // effect.
    if (!target || target->chatJid != event.peer.value_or(QString()))
        co_return std::nullopt;
    if (sameDirection && target->isOutgoing != event.isOutgoing)
        co_return std::nullopt;
    co_return target;
}

ArrivalBatch::Write XmppService::_archiveWriter() {
    // This is the store call that _persistIncoming makes for a single live message, here given a
    // whole list.
    return [this](QList<ArrivingMessage> messages) { return database_.takeArrivingMessages(std::move(messages)); };
}

// Builds the row to store without touching the database. A peer without an @, such as a plain
// server domain, yields nothing, and the message is not stored.
std::optional<ArrivingMessage> XmppService::_arriving(const XmppEvent &event) const {
    const QString peer = event.peer.value_or(QString());
    if (!peer.contains(u'@'))
        return std::nullopt;
    const bool active = activeConversation_ && *activeConversation_ == peer;
    ChatMessage message;
    // A message without ids still needs a key for its row, hence the random one.
    message.localId = event.originId ? *event.originId
        : event.messageId             ? *event.messageId
                                      : QUuid::createUuid().toString(QUuid::WithoutBraces);
    message.chatJid = peer;
    message.fromJid = event.isOutgoing ? ownBareJid_ : peer;
    message.toJid = event.isOutgoing ? peer : ownBareJid_;
    message.body = event.body.value_or(QString());
    // A message without a time stamp gets the local clock here, while serverTimestamp stays empty.
    message.timestamp = event.timestamp.value_or(nowMs());
    message.serverTimestamp = event.timestamp;
    message.stanzaId = event.stanzaId;
    message.isOutgoing = event.isOutgoing;
    message.attachmentUrl = event.attachmentUrl;
    message.attachmentMime = event.attachmentMime;
    message.replyToStanzaId = event.replyToStanzaId;
    message.deliveryStatus = ChatMessage::kDelivered;
    message.isRead = event.isOutgoing ? false : active;
    // A live message from Bob adds one unread while Carol's chat is open. It adds none while Bob's
    // chat is open, or when it comes from the archive.
    return ArrivingMessage{.message = std::move(message),
                           .originId = event.originId,
                           .fromArchive = event.fromArchive,
                           .unreadDelta = !event.fromArchive && !event.isOutgoing && !active ? 1 : 0};
}

QCoro::Task<> XmppService::_persistIncoming(XmppEvent event) {
    auto arriving = _arriving(event);
    if (!arriving)
        co_return;
    if (arriving->fromArchive) {
        auto adding = archiveBatch_.add(std::move(*arriving));
        co_await std::move(adding);
        co_return;
    }
    // A message that has arrived ends the sender's composing state; a copy of an own message says
    // nothing about the peer.
    if (!event.isOutgoing) {
        auto clearing = _clearComposing(arriving->message.chatJid);
        co_await std::move(clearing);
    }
    auto storing = database_.takeArrivingMessages({std::move(*arriving)});
    co_await std::move(storing);
}

QCoro::Task<> XmppService::_applyChatState(XmppEvent event) {
    const QString peer = event.peer.value_or(QString());
    // The body of such an event holds the name of the state. States from the archive are long out
    // of date and are dropped.
    if (event.fromArchive || event.isOutgoing || peer.isEmpty() || !event.body || peer == ownBareJid_)
        co_return;
    // The old timer must stop before a new state is set. With composing at 0 and 5 seconds, the
    // state then clears at 11 seconds, not at 6.
    if (auto timer = composingTimers_.take(peer))
        timer->cancel();
    if (*event.body == u"composing") {
        std::shared_ptr<ServiceTimer> timer = options_.timerFactory();
        composingTimers_.insert(peer, timer);
        const std::weak_ptr<int> alive = lifetime_;
        // The spent timer stays in the map until the next state replaces it:
        // destroying a timer from inside its own callback is not safe.
        timer->start(kComposingTimeout, [this, alive, peer] {
            if (!alive.expired())
                database_.setSessionState(peer, std::nullopt);
        });
        auto setting = database_.setSessionState(peer, QStringLiteral("composing"));
        co_await std::move(setting);
    } else {
        // Every state other than composing clears the entry.
        auto setting = database_.setSessionState(peer, std::nullopt);
        co_await std::move(setting);
    }
}

QCoro::Task<> XmppService::_clearComposing(QString peer) {
    if (auto timer = composingTimers_.take(peer))
        timer->cancel();
    auto setting = database_.setSessionState(peer, std::nullopt);
    co_await std::move(setting);
}

} // namespace ostrel
