// Outgoing messages: storing, delivery (encrypted whenever possible), media,
// corrections, retractions, markers, receipts, chat states and the flush.
#include "data/network/xmpp_service.h"

#include "data/local/chat_database.h"
#include "data/network/message_crypto.h"
#include "data/network/xml_lookup.h"
#include "data/network/xmpp_jid.h"
#include "data/network/xmpp_namespaces.h"
#include "vexal/log/log.h"

#include <QDateTime>
#include <QStringList>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <stdexcept>

namespace ostrel {

namespace {

// Used for the local id of a new message and for the stanza ids of corrections, retractions, chat
// states and read markers. WithoutBraces leaves the 36-character form with hyphens.
QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A delivery that must not go out: the message is then marked failed.
class DeliveryRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Delivery stopped quietly (the client does not exist yet); the flush retries.
struct DeliveryStopped {};

// Removes the id from the in-flight set however the delivery ends.
class InFlightGuard {
public:
    // Stores a reference to the set, so the guard must not touch it once the service that owns it
    // is gone. The weak pointer is what the destructor tests for that.
    InFlightGuard(QSet<QString> &ids, QString id, std::weak_ptr<int> alive)
        : ids_(ids), id_(std::move(id)), alive_(std::move(alive)) {}
    ~InFlightGuard() {
        // A delivery can be resumed after the service was destroyed. ids_ would then refer to
        // freed memory, so the id is removed only while the lifetime token still exists.
        if (!alive_.expired())
            ids_.remove(id_);
    }
    // Copying is ruled out because two guards for one id would release it at the first destructor,
    // while the delivery was still running.
    InFlightGuard(const InFlightGuard &) = delete;
    InFlightGuard &operator=(const InFlightGuard &) = delete;

private:
    QSet<QString> &ids_;
    QString id_;
    std::weak_ptr<int> alive_;
};

// The list sendChatState accepts. The comparison is case sensitive, so "composing" passes and
// "Composing" is dropped.
const QStringList kChatStates = {QStringLiteral("active"), QStringLiteral("composing"), QStringLiteral("paused"),
                                 QStringLiteral("inactive"), QStringLiteral("gone")};

} // namespace

// Answers from the keys held right now and fetches nothing. False therefore means "not possible
// yet" as well as "not possible", which is why _prepareEncryption asks once, tries to obtain the
// key, and asks again.
bool XmppService::shouldEncryptTo(const QString &jid) const {
    if (!pgp_.hasPrivateKey())
        return false;
    const QString peer = bare(jid);
    if (peer == ownBareJid_)
        return false;
    return pgp_.hasPeerKey(peer);
}

// Stores first and delivers afterwards, so a message exists in the database as pending before any
// network work and _flushPending can find it later. The returned copy shows the state at storing
// time; later status changes reach only the database row.
QCoro::Task<ChatMessage> XmppService::sendMessage(QString jid, QString text, std::optional<QString> attachmentMime,
                                                  std::optional<QString> attachmentUrl,
                                                  std::optional<QString> replyToStanzaId, bool deliver) {
    const QString peer = normalizeJid(jid);
    const bool self = isSelf(peer);
    ChatMessage message;
    message.chatJid = peer;
    message.localId = freshId();
    message.fromJid = ownBareJid_;
    message.toJid = peer;
    message.body = text;
    message.timestamp = nowMs();
    message.isOutgoing = true;
    message.attachmentUrl = attachmentUrl;
    message.attachmentMime = attachmentMime;
    message.replyToStanzaId = replyToStanzaId;
    // A note to oneself never goes over the network, so it is final at once. All others start as
    // pending, the one status _flushPending picks up.
    message.deliveryStatus = self ? ChatMessage::kDelivered : ChatMessage::kPending;
    auto storing = database_.upsertMessage(message);
    co_await std::move(storing);
    // Takes the message's own timestamp rather than a new clock reading, so the session's activity
    // and the message agree exactly.
    auto bumping = database_.bumpSessionActivity(peer, message.timestamp);
    co_await std::move(bumping);
    // Not awaited: the caller gets its message back without waiting for keys or the connection.
    // Peer and message are passed by value, so the detached coroutine owns its copies. sendMedia
    // passes deliver as false because its upload has to finish first.
    if (!self && deliver)
        _deliver(peer, message);
    co_return message;
}

// Returns normally only when both the own private key and the peer's key are present.
// DeliveryStopped means conditions may change and leaves the message as it is; DeliveryRefused
// means sending now would break the encryption rule. Callers must treat the two differently.
QCoro::Task<> XmppService::_prepareEncryption(QString peer) {
    const std::weak_ptr<int> alive = lifetime_;
    if (!pgp_.hasPrivateKey()) {
        if (!initialized_)
            throw DeliveryStopped{};
        auto waiting = _waitUntilSession();
        co_await std::move(waiting);
        // Awaits a local copy of the task, which lives in this coroutine's frame and not in the
        // service, since the service may disappear during the wait.
        auto ownKey = ownKeyTask_;
        co_await ownKey;
        if (alive.expired())
            throw DeliveryStopped{};
    }
    if (!pgp_.hasPrivateKey())
        throw DeliveryRefused("pgp not ready");
    // With the peer's key already held, this whole block is skipped and no session is needed to
    // encrypt. Otherwise the key has to be fetched, which waits for a session first.
    if (!shouldEncryptTo(peer)) {
        if (!initialized_)
            throw DeliveryStopped{};
        if (!sessionReady_) {
            auto waiting = _waitUntilSession();
            co_await std::move(waiting);
        }
        auto ensuring = ensurePeerKey(peer);
        co_await std::move(ensuring);
        if (alive.expired())
            throw DeliveryStopped{};
    }
    // Asked again because ensurePeerKey may finish without having found a key. The text must keep
    // its "no peer key" beginning: _deliver recognises this refusal by that prefix when it logs.
    if (!shouldEncryptTo(peer))
        throw DeliveryRefused(("no peer key for " + peer).toStdString());
}

// The common path for new, resent, uploaded and flushed messages. It waits for the stored keys,
// prepares encryption, builds the stanza and sends it. Each wait is followed by a lifetime check
// before members are used again, and leaving early keeps the row pending.
QCoro::Task<> XmppService::_deliver(QString peer, ChatMessage message) {
    // sendMessage and a flush can both start the same message. The id is inserted before the first
    // suspension, so the second call sees it and returns instead of sending a duplicate.
    if (inFlightIds_.contains(message.localId))
        co_return;
    inFlightIds_.insert(message.localId);
    const std::weak_ptr<int> alive = lifetime_;
    // Lives until the coroutine ends, so the id also stays in flight while _markFailed is writing,
    // and is released on every return and exception.
    InFlightGuard guard(inFlightIds_, message.localId, alive);
    bool markFailed = false;
    try {
        auto hydrate = hydrateTask_;
        co_await hydrate;
        if (alive.expired())
            co_return;
        // Without the OpenPGP library there is nothing to prepare, and _buildMessageStanza takes
        // its clear text branch.
        if (pgp_.isAvailable()) {
            try {
                auto preparing = _prepareEncryption(peer);
                co_await std::move(preparing);
            } catch (const DeliveryRefused &refused) {
                if (QString::fromStdString(refused.what()).startsWith(u"no peer key"))
                    vexal::Log::current().warning(QStringLiteral("[openpgp] no peer key for ") + peer
                                                  + QStringLiteral(" — not sending cleartext"));
                throw;
            }
        }
        // Preparation may have taken long. If the client went away meanwhile, return without an
        // error so the message remains pending.
        if (!initialized_ || alive.expired())
            co_return;
        OutgoingMessage outgoing{.peer = peer, .body = message.body, .id = message.localId,
                                 .attachmentUrl = message.attachmentUrl, .attachmentMime = message.attachmentMime,
                                 .replyToStanzaId = message.replyToStanzaId};
        auto building = _buildMessageStanza(outgoing, shouldEncryptTo(peer));
        const QString xml = co_await std::move(building);
        if (alive.expired())
            co_return;
        _sendStanza(xml);
        // Recorded only after _sendStanza returned without throwing. The row may still read
        // pending at that point, and this set is what keeps _flushPending from sending it a second
        // time.
        sentIds_.insert(message.localId);
    } catch (const DeliveryStopped &) {
    } catch (const std::exception &error) {
        if (alive.expired())
            co_return;
        const QString text = QString::fromUtf8(error.what());
        vexal::Log::current().warning(QStringLiteral("[send] ") + peer + QStringLiteral(" failed: ") + text);
        // Only a refusal during a ready session is final. Example: "no peer key" while connected
        // marks the message failed, but the same refusal after the session dropped leaves it
        // pending, as does any other exception.
        markFailed = dynamic_cast<const DeliveryRefused *>(&error) && sessionReady_;
    }
    // Handled out here because co_await is not allowed inside a catch handler; the flag carries
    // the decision across.
    if (markFailed) {
        auto marking = _markFailed(message.localId);
        co_await std::move(marking);
    }
}

// Chooses the form of the stanza. A key pair for both sides gives the encrypted form; clear text
// is reached only when the library is unavailable. With the library available but encrypt false,
// the result is a refusal.
QCoro::Task<QString> XmppService::_buildMessageStanza(OutgoingMessage message, bool encrypt) {
    // With the OpenPGP library present a message is never sent in clear text:
    // a failing encryption fails the delivery instead.
    if (encrypt && pgp_.hasPrivateKey()) {
        try {
            // The message content goes into the signcrypt element, with the time in seconds,
            // before encryption. The outer stanza is then built around the armoured result.
            const QString signcrypt = signcryptXml(message, QDateTime::currentSecsSinceEpoch());
            auto encrypting = pgp_.encryptTo(message.peer, signcrypt);
            const QString armoured = co_await std::move(encrypting);
            co_return encryptedMessageXml(message, armoured);
        } catch (const std::exception &error) {
            vexal::Log::current().warning(QStringLiteral("[openpgp] encrypt failed, not sending cleartext: ")
                                          + QString::fromUtf8(error.what()));
            // Turns whatever the encryption threw into a refusal, so that _deliver can mark the
            // message failed rather than leave it pending.
            throw DeliveryRefused("encrypt failed");
        }
    }
    if (pgp_.isAvailable())
        throw DeliveryRefused(("no peer key for " + message.peer).toStdString());
    co_return cleartextMessageXml(message);
}

QCoro::Task<> XmppService::_markFailed(QString localId) {
    // Reads the row again instead of writing back the copy _deliver holds, so changes made during
    // the delivery survive. If the row was deleted meanwhile, nothing is written.
    auto finding = database_.getByLocalId(localId);
    if (auto message = co_await std::move(finding)) {
        message->deliveryStatus = ChatMessage::kFailed;
        auto storing = database_.upsertMessage(*message);
        co_await std::move(storing);
    }
}

QCoro::Task<> XmppService::resendMessage(ChatMessage message) {
    if (!message.isOutgoing)
        co_return;
    const QString peer = normalizeJid(message.chatJid);
    // The failed status is replaced in the database before delivery starts. Should the connection
    // be missing, the message then counts as pending for the next flush.
    message.deliveryStatus = isSelf(peer) ? ChatMessage::kDelivered : ChatMessage::kPending;
    auto storing = database_.upsertMessage(message);
    co_await std::move(storing);
    if (!isSelf(peer))
        _deliver(peer, message);
}

QCoro::Task<ChatMessage> XmppService::sendMedia(QString jid, QByteArray bytes, QString fileName, QString localPath,
                                                QString mime, bool deleteLocalAfterUpload,
                                                std::optional<QString> replyToStanzaId) {
    const QString peer = normalizeJid(jid);
    // Stored with the local path as attachment address and with delivery switched off, so the chat
    // can show the file while it uploads. The peer must not receive a path on this machine.
    auto storing = sendMessage(peer, QString(), mime, localPath, replyToStanzaId, false);
    ChatMessage message = co_await std::move(storing);
    if (!isSelf(peer))
        _uploadThenDeliver(peer, message.localId, bytes, deleteLocalAfterUpload, fileName, localPath, mime);
    co_return message;
}

QCoro::Task<> XmppService::_uploadThenDeliver(QString peer, QString localId, QByteArray bytes, bool deleteLocal,
                                              QString fileName, QString localPath, QString mime) {
    const std::weak_ptr<int> alive = lifetime_;
    auto uploading = uploadFile(bytes, fileName, mime);
    const auto url = co_await std::move(uploading);
    if (alive.expired())
        co_return;
    // The upload can take long, so the current row is fetched rather than a copy kept from before.
    // No row means the message was deleted, and nothing is sent.
    auto finding = database_.getByLocalId(localId);
    auto message = co_await std::move(finding);
    if (!message)
        co_return;
    // An upload without an address ends here as failed. The local file is kept, even when
    // deleteLocal is set.
    if (!url) {
        message->deliveryStatus = ChatMessage::kFailed;
        auto storing = database_.upsertMessage(*message);
        co_await std::move(storing);
        co_return;
    }
    message->attachmentUrl = *url;
    auto storing = database_.upsertMessage(*message);
    co_await std::move(storing);
    // Only after the row points to the uploaded address may the local file go; in the reverse
    // order a failing write would leave the row pointing to a missing file.
    if (deleteLocal)
        QFile::remove(localPath);
    if (alive.expired())
        co_return;
    auto delivering = _deliver(peer, *message);
    co_await std::move(delivering);
}

QCoro::Task<std::optional<ChatMessage>> XmppService::sendVoiceMessage(QString jid, QString path) {
    QFile file(path);
    // A missing, empty or unreadable recording yields no message at all, so no row is created for
    // it.
    if (!file.exists() || file.size() <= 0 || !file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty())
        co_return std::nullopt;
    // The final true hands the recording over for deletion once its upload has been stored.
    auto sending = sendMedia(jid, bytes, QFileInfo(path).fileName(), path, QStringLiteral("audio/mp4"), true);
    co_return co_await std::move(sending);
}

// Two ids are in play: localId finds the row to change here, targetId names the message for the
// peer. A missing row does not stop the correction from being sent.
QCoro::Task<> XmppService::editMessage(QString jid, QString text, QString targetId, QString localId) {
    const QString peer = normalizeJid(jid);
    auto finding = database_.getByLocalId(localId);
    if (auto message = co_await std::move(finding)) {
        message->body = text;
        message->isEdited = true;
        message->editedAt = nowMs();
        auto storing = database_.upsertMessage(*message);
        co_await std::move(storing);
    }
    if (!isSelf(peer))
        _sendEdit(peer, text, targetId);
}

QCoro::Task<> XmppService::_sendEdit(QString peer, QString text, QString targetId) {
    const std::weak_ptr<int> alive = lifetime_;
    try {
        if (pgp_.isAvailable()) {
            auto hydrate = hydrateTask_;
            co_await hydrate;
            auto preparing = _prepareEncryption(peer);
            co_await std::move(preparing);
        }
        if (alive.expired() || !initialized_)
            co_return;
        // The correction is a message of its own with a fresh id; the edited one is named only in
        // editOfStanzaId. It passes through the same encryption rule as a new message.
        OutgoingMessage outgoing{.peer = peer, .body = text, .id = freshId(), .editOfStanzaId = targetId};
        auto building = _buildMessageStanza(outgoing, shouldEncryptTo(peer));
        const QString xml = co_await std::move(building);
        if (!alive.expired())
            _sendStanza(xml);
    } catch (const DeliveryStopped &) {
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[edit] ") + peer + QStringLiteral(" failed: ")
                                      + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> XmppService::deleteMessage(QString jid, ChatMessage message) {
    const QString peer = normalizeJid(jid);
    // In the chat with oneself the row is really deleted. For a peer it stays, marked as
    // retracted, and a retraction is sent.
    if (isSelf(peer)) {
        auto deleting = database_.deleteMessage(message.localId);
        co_await std::move(deleting);
        co_return;
    }
    // The peer is told the stanza id where one is known. With stanzaId "s1" and localId "a" the
    // target is "s1"; without a stanzaId it is "a". The pending list is keyed by "a" in both
    // cases.
    const QString target = message.stanzaId.value_or(message.localId);
    if (!message.isRetracted) {
        message.retract();
        auto storing = database_.upsertMessage(message);
        co_await std::move(storing);
    }
    _sendRetraction(peer, message.localId, target);
}

void XmppService::_sendRetraction(const QString &peer, const QString &localId, const QString &target) {
    if (!initialized_) {
        // Kept in memory until _flushPending tries again. A send that throws below ends in the
        // same list.
        pendingRetractions_.insert(localId, {peer, target});
        return;
    }
    try {
        _sendStanza(retractionXml(peer, target, freshId()));
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[retract] ") + peer + QStringLiteral(" failed: ")
                                      + QString::fromUtf8(error.what()));
        pendingRetractions_.insert(localId, {peer, target});
    }
}

QCoro::Task<> XmppService::_flushPending() {
    const std::weak_ptr<int> alive = lifetime_;
    try {
        auto reading = database_.getSendingMessages();
        const auto pending = co_await std::move(reading);
        if (alive.expired())
            co_return;
        for (const ChatMessage &message : pending) {
            if (!message.isOutgoing || message.deliveryStatus != ChatMessage::kPending)
                continue;
            // Skips what already went out but still reads pending in the database. Deliveries
            // still running are caught by _deliver's own in-flight check.
            if (isSelf(message.chatJid) || sentIds_.contains(message.localId))
                continue;
            _deliver(message.chatJid, message);
        }
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[send] flush failed: ") + QString::fromUtf8(error.what()));
    }
    // The list is emptied before the loop because _sendRetraction may insert into it again.
    // Iterating over the member itself would mean changing it during the walk; this way a
    // retraction that fails once more waits for the next flush.
    const auto retractions = std::exchange(pendingRetractions_, {});
    for (auto it = retractions.cbegin(); it != retractions.cend(); ++it)
        _sendRetraction(it->peer, it.key(), it->target);
}

void XmppService::sendChatState(const QString &jid, const QString &state) {
    // A chat state describes the present moment, so it needs a ready session and is otherwise
    // dropped, unlike the markers and receipts below.
    if (!initialized_ || !sessionReady_ || isSelf(jid))
        return;
    // The state becomes an element name: only the known states may pass.
    if (!kChatStates.contains(state))
        return;
    _sendStanza(chatStateXml(jid, state, freshId()));
}

// Receipts and read markers are the peer's only news of its message: one
// made while the connection is down (a message read from the socket just
// before it broke) waits in the library's queue for the next session instead
// of being dropped, or the peer's message would stay unconfirmed for good.
void XmppService::markRead(const QString &jid, const QString &id) {
    if (!initialized_)
        return;
    _sendStanza(displayedMarkerXml(jid, id, freshId()));
}

void XmppService::sendReceipt(const QString &jid, const QString &id, const QString &receiptNamespace) {
    if (!initialized_)
        return;
    _sendStanza(receiptXml(jid, id, receiptNamespace));
}

} // namespace ostrel
