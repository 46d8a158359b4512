#pragma once

#include "crypto/key_directory.h"
#include "domain/chat_message.h"
#include "data/network/arrival_batch.h"
#include "data/network/directory_search.h"
#include "data/network/outgoing_stanzas.h"
#include "data/network/search_result.h"
#include "data/network/service_timer.h"
#include "domain/xmpp_event_stream.h"
#include "domain/conversation_service.h"
#include "vexal/async/completion.h"
#include "vexal/connection/native_link.h"
#include "vexal/connection/transport_state.h"
#include "vexal/handler/eventius.h"
#include "vexal/xml/xml_element.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace vexal {
class Log;
class Message;
class Presence;
class Vexal;
} // namespace vexal

namespace ostrel {

class ChatDatabase;
class MessageCrypto;

// What a deployment or a test may replace; the defaults are the real ones.
struct XmppServiceOptions {
    // Replaces the native transport (tests).
    vexal::NativeLinkFactory linkFactory{};
    // Timers for reconnects and typing states.
    ServiceTimerFactory timerFactory{};
    // Monotonic milliseconds, for the system-resume windows.
    std::function<qint64()> monotonicMs{};
    // The address of the server's HTTP upload component; empty: the build setting.
    QString uploadService{};
};

// The app's bridge to the XMPP library for one account: connection and
// reconnection, outgoing and incoming messages, presence, history and the key
// items. Publishes connection-level events on state() and conversation-level
// ones on events(). Lives on the event loop.
class XmppService : public KeyDirectory, public ConversationService {
public:
    XmppService(ChatDatabase &database, QString host, QString dataDir, QString jid,
                std::optional<QString> recoveryCode, MessageCrypto &pgp, QString password,
                XmppServiceOptions options = {});
    ~XmppService() override;

    XmppService(const XmppService &) = delete;
    XmppService &operator=(const XmppService &) = delete;

    XmppEventStream &events() override { return events_; }
    XmppEventStream &state() override { return state_; }

    // Lifecycle.
    void connect();
    void retryConnect();
    void onSystemResume();
    // Hangs up and leaves the stream resumable (quitting, an account switch):
    // the server keeps the session for a while, and the next start resumes it.
    QCoro::Task<> disconnect();
    // The user signs out: with a session up, sends unavailable presence and
    // closes the stream cleanly (waiting at most signOutCloseLimit for the
    // server); forgets the stream-management state so that the next start
    // does not resume; then hangs up like disconnect(). Never throws.
    QCoro::Task<> signOut();
    static constexpr std::chrono::milliseconds signOutCloseLimit{3000};
    bool isSessionReady() const { return sessionReady_; }
    bool isInitialized() const { return initialized_; }

    // Addresses.
    QString ownBareJid() const override { return ownBareJid_; }
    QString normalizeJid(const QString &input) const override;
    bool isSelf(const QString &jid) const;
    void setActiveConversation(const std::optional<QString> &jid) override;
    std::optional<QString> activeConversation() const { return activeConversation_; }

    // Outgoing messages.
    QCoro::Task<ChatMessage> sendMessage(QString jid, QString text, std::optional<QString> attachmentMime = {},
                                         std::optional<QString> attachmentUrl = {},
                                         std::optional<QString> replyToStanzaId = {}, bool deliver = true) override;
    QCoro::Task<ChatMessage> sendMedia(QString jid, QByteArray bytes, QString fileName, QString localPath,
                                       QString mime, bool deleteLocalAfterUpload = false,
                                       std::optional<QString> replyToStanzaId = {}) override;
    QCoro::Task<std::optional<ChatMessage>> sendVoiceMessage(QString jid, QString path) override;
    QCoro::Task<std::optional<QString>> uploadFile(QByteArray bytes, QString fileName, QString mime);
    QCoro::Task<> resendMessage(ChatMessage message) override;
    QCoro::Task<> editMessage(QString jid, QString text, QString targetId, QString localId) override;
    QCoro::Task<> deleteMessage(QString jid, ChatMessage message) override;
    void sendChatState(const QString &jid, const QString &state) override;
    void markRead(const QString &jid, const QString &id) override;
    // Answers in the namespace the request came in.
    void sendReceipt(const QString &jid, const QString &id, const QString &receiptNamespace);
    bool shouldEncryptTo(const QString &jid) const;

    // Presence.
    static QString buildPresenceXml(const std::optional<QString> &show, const std::optional<QString> &standardId,
                                    const std::optional<QString> &statusText, bool birthday,
                                    const std::optional<QString> &xstatusDesc, const std::optional<QString> &xstatusId);
    void broadcastStatus(const std::optional<QString> &show, const std::optional<QString> &standardId,
                         const std::optional<QString> &statusText, bool birthday,
                         const std::optional<QString> &xstatusDesc, const std::optional<QString> &xstatusId) override;
    void subscribePresence(const QString &jid) override;

    // History.
    QCoro::Task<> requestHistory(std::optional<QString> chatJid = {}, std::optional<QString> since = {}) override;
    QCoro::Task<> deleteConversation(QString jid) override;
    std::optional<QString> conversationPeerFromDeleted(const std::optional<QString> &id, const QString &sender) const;

    // Key items and other requests.
    static std::optional<QString> pepItemText(const vexal::XmlElement &response, const QString &elementName);
    QCoro::Task<bool> publishOwnKey() override;
    QCoro::Task<std::optional<QString>> fetchOwnPublicBundle() override;
    QCoro::Task<std::optional<QString>> fetchOwnSecretBundle() override;
    QCoro::Task<std::optional<QString>> fetchPeerPubkey(QString jid);
    QCoro::Task<bool> ensurePeerKey(QString jid);
    QCoro::Task<QList<SearchResult>> searchUsers(QString query);
    void registerPushToken(const QString &token, bool sandbox);

    // The library client once connect() has created it (tests, diagnostics).
    vexal::Vexal *client() const { return client_.get(); }

private:
    // Lifecycle.
    void _initialize();
    void _setSessionReady(bool ready);
    QCoro::Task<> _waitUntilSession();
    void _onStreamNegotiated();
    void _onTransportState(vexal::TransportState state);
    void _scheduleReconnect();
    void _cancelReconnect();
    void _connectClient();
    void _enableCarbons();
    QCoro::Task<> _hydrateLocalCrypto();
    QCoro::Task<> _initializeOwnKey();
    QCoro::Task<> _afterNegotiation();
    void _sendRaw(const QString &xml);
    void _sendStanza(const QString &xml);
    qint64 _monotonicNow() const;

    // Outgoing.
    QCoro::Task<> _deliver(QString peer, ChatMessage message);
    QCoro::Task<> _prepareEncryption(QString peer);
    QCoro::Task<QString> _buildMessageStanza(OutgoingMessage message, bool encrypt);
    QCoro::Task<> _markFailed(QString localId);
    QCoro::Task<> _uploadThenDeliver(QString peer, QString localId, QByteArray bytes, bool deleteLocal,
                                     QString fileName, QString localPath, QString mime);
    QCoro::Task<> _sendEdit(QString peer, QString text, QString targetId);
    void _sendRetraction(const QString &peer, const QString &localId, const QString &target);
    QCoro::Task<> _flushPending();
    QCoro::Task<bool> _httpPut(QString url, QByteArray bytes, QHash<QString, QString> headers);

    // Incoming.
    QCoro::Task<> _onMessage(std::shared_ptr<vexal::Message> message);
    QCoro::Task<> _handleIncoming(XmppEvent event);
    QCoro::Task<> _persistIncoming(XmppEvent event);
    // Writes a batch of archived messages (called while members are made).
    ArrivalBatch::Write _archiveWriter();
    // The store record of a received message, before merging; none without a peer.
    std::optional<ArrivingMessage> _arriving(const XmppEvent &event) const;
    void _awaitTarget(const XmppEvent &event);
    // The waiting events that refer to a message just stored, in arrival order.
    QList<XmppEvent> _takeAwaiting(const XmppEvent &stored);
    QCoro::Task<std::optional<ChatMessage>> _findTarget(std::optional<QString> id, XmppEvent event, bool sameDirection);
    QCoro::Task<> _applyChatState(XmppEvent event);
    QCoro::Task<> _clearComposing(QString peer);
    void _cancelComposingTimers();

    // Presence.
    QCoro::Task<> _onPresence(std::shared_ptr<vexal::Presence> presence);
    QCoro::Task<> _approveSubscription(QString jid);
    QCoro::Task<> _bootstrapSubscriptions();

    // History.
    QCoro::Task<> _syncHistory();
    QCoro::Task<> _wipeConversation(QString peer);
    QCoro::Task<> _onConversationDeleted(XmppEvent event);

    // Raw IQs.
    QCoro::Task<std::optional<vexal::XmlElement>> _sendRawIq(QString xml, QString id, std::optional<QString> to);
    QCoro::Task<std::optional<vexal::XmlElement>> _sendIq(QString xml, QString id, std::optional<QString> to);
    QCoro::Task<std::optional<QString>> _fetchPepNodeText(QString jid, QString node, QString elementName);
    QCoro::Task<bool> _publishPepNode(QString node, QString elementName, QString text);
    // Sends the directory search's IQs; answers none once the service is gone.
    // Called while members are made: uses only lifetime_.
    DirectorySearch::SendIq _searchIqSender();

    ChatDatabase &database_;
    QString host_;
    QString dataDir_;
    QString jid_;
    QString password_;
    std::optional<QString> recoveryCode_;
    MessageCrypto &pgp_;
    XmppServiceOptions options_;
    QString ownBareJid_;

    std::unique_ptr<vexal::Log> logger_;
    std::unique_ptr<vexal::Vexal> client_;
    std::vector<vexal::Eventius::Unsubscribe> subscriptions_;
    XmppEventStream events_;
    XmppEventStream state_;

    bool sessionReady_ = false;
    bool initialized_ = false;
    vexal::Completion<bool> ownKeyTask_;
    vexal::Completion<bool> hydrateTask_;
    vexal::Completion<bool> sessionGate_;
    QSet<QString> inFlightIds_;
    QSet<QString> sentIds_;
    struct PendingRetraction {
        QString peer;
        QString target;
    };
    QHash<QString, PendingRetraction> pendingRetractions_;
    std::unique_ptr<ServiceTimer> reconnectTimer_;
    qint64 reconnectAttempt_ = 0;
    // A ready session was lost and is being re-established: failed attempts
    // schedule the next one (with a longer delay) until one succeeds.
    bool recovering_ = false;
    // A connection attempt or session is up and its loss not yet handled.
    // The library may report one loss twice (a state and an error event).
    bool attemptLive_ = false;
    std::optional<qint64> lastResume_;
    std::optional<qint64> resumeTime_;
    QHash<QString, std::shared_ptr<ServiceTimer>> composingTimers_;
    std::optional<QString> activeConversation_;
    std::unique_ptr<QNetworkAccessManager> network_;
    // Detached work checks this before touching the service after a wait.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    DirectorySearch directorySearch_{_searchIqSender()};
    // Received messages are parsed (and decrypted) side by side but applied
    // in the order they arrived: each waits for the turn of the one before,
    // so a correction never overtakes the message it corrects.
    vexal::Completion<std::monostate> lastArrivalTurn_;
    // Archived messages go to the store in batches.
    ArrivalBatch archiveBatch_{_archiveWriter()};
    // Archived corrections, retractions, receipts and markers whose message is
    // not stored yet, by the id they name: a page of the archive comes newest
    // first, so they arrive before the message they refer to. Applied when it
    // is stored; the oldest are dropped past a bound.
    QHash<QString, QList<XmppEvent>> awaitingTarget_;
    QList<QString> awaitingOrder_;
    // Messages of a new contact arrive many at once: they share one key fetch.
    QHash<QString, vexal::Completion<bool>> peerKeyFetches_;
};

} // namespace ostrel
