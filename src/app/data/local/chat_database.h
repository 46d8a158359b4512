#pragma once

#include "data/local/arriving_message.h"
#include "data/local/chat_database_error.h"
#include "domain/chat_message.h"
#include "domain/chat_session.h"
#include "data/local/chat_watch.h"
#include "data/local/chat_watch_scope.h"
#include "data/local/message_window_change.h"
#include "data/local/message_window_watch.h"
#include "data/local/my_key.h"
#include "data/local/peer_key.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

class ChatStore;
class ChatStoreThread;
class SecureStore;

// The single gateway to one account's chat store: conversations, messages,
// peer keys and the own key. The store is an SQLite file worked on by a thread
// of its own; every operation is awaitable and resumes on the caller's event
// loop. Reads run outside transactions; every change runs in one write
// transaction. Address arguments are reduced to bare JIDs where noted.
//
// Awaiting callers must not outlive the database: results of operations still
// running when it is destroyed are dropped.
class ChatDatabase : public QObject {
    Q_OBJECT

public:
    using SessionsObserver = std::function<void(const QList<ChatSession> &)>;
    using MessagesObserver = std::function<void(const MessageWindowChange &)>;

    // Most messages getMessages answers, and the page a message window opens
    // with and grows by: the newest ones of the conversation.
    static constexpr int kMessagePageLimit = 200;

    // Opens (creating if needed) the store `name` in `directory`, upgrades its
    // schema, clears stale typing states and starts repairing previews in the
    // background. A file that is not a readable store of this client is left
    // untouched and ChatDatabaseError names it. The recovery code of the own
    // key is kept in `secureStore`.
    static QCoro::Task<std::unique_ptr<ChatDatabase>> open(QString directory, QString name,
                                                           std::shared_ptr<SecureStore> secureStore);
    ~ChatDatabase() override;

    QString directory() const { return directory_; }
    QString name() const { return name_; }
    // The SQLite file in the directory.
    QString storeFilePath() const;
    // directory + "/" + name + "_ui.json".
    QString sideFilePath() const;

    // Conversations.
    // All conversations, latest activity first.
    QCoro::Task<QList<ChatSession>> getAllSessions();
    // getAllSessions' list, delivered on the event loop right after subscribing
    // and after each committed transaction that changed conversations.
    ChatWatch watchSessions(SessionsObserver observer);
    QCoro::Task<std::optional<ChatSession>> getSession(QString jid);
    // Stores the whole record under bare(remoteJid), replacing the stored one.
    QCoro::Task<> upsertSession(ChatSession session);
    // Creates the conversation if missing, moves lastActivityAt forward to
    // `timestamp` and adds `unreadDelta` to the unread count (kept in 0..9999).
    QCoro::Task<> bumpSessionActivity(QString jid, qint64 timestamp, qint64 unreadDelta = 0);
    QCoro::Task<> setSessionRead(QString jid);
    QCoro::Task<> setSessionState(QString jid, std::optional<QString> state);
    QCoro::Task<> setSessionMood(QString jid, std::optional<QString> mood, std::optional<QString> moodText);
    // Records a presence of the peer, creating the conversation if missing. An
    // available presence without any status keeps the stored status; an
    // unavailable one (or `clearStatus`) clears it, and unavailable also clears
    // the typing state.
    QCoro::Task<> setSessionPresence(QString jid, bool online, bool clearStatus, std::optional<QString> show,
                                     std::optional<QString> standardId, std::optional<QString> statusText,
                                     bool xstatusBirthday, std::optional<QString> xstatusDesc,
                                     std::optional<QString> xstatusId);
    QCoro::Task<> clearStaleComposing();
    // Repairs every conversation's label and preview from its messages.
    QCoro::Task<> backfillLastMessages();
    // Drops conversations keyed by something that is not a bare JID (with their
    // messages) and merges conversations stored twice for one JID.
    QCoro::Task<> dedupeSessions();
    // Drops conversations keyed by a full JID other than `ownBareJid`, with their messages.
    QCoro::Task<> cleanupSessions(QString ownBareJid);
    // Deletes the conversation of bare(jid) and all its messages, and marks it
    // deleted now (a later deletion moves the mark): archived messages from
    // before the mark are not stored again (upsertArchivedMessage).
    QCoro::Task<> deleteChat(QString jid);
    // When the conversation of bare(jid) was last deleted; none when never.
    QCoro::Task<std::optional<qint64>> deletionMark(QString jid);

    // Messages.
    QCoro::Task<std::optional<ChatMessage>> getByLocalId(QString localId);
    QCoro::Task<std::optional<ChatMessage>> getByStanzaId(QString stanzaId);
    // An outgoing message to bare(jid) with this body that the server has not confirmed yet.
    QCoro::Task<std::optional<ChatMessage>> findPendingOutgoing(QString jid, QString body);
    // Outgoing messages still pending, all conversations, in store order.
    QCoro::Task<QList<ChatMessage>> getSendingMessages();
    // The newest kMessagePageLimit visible messages of bare(jid), newest first.
    QCoro::Task<QList<ChatMessage>> getMessages(QString jid);
    // The newest `limit` visible messages of bare(jid), as changes delivered on
    // the event loop: the whole window right after subscribing (newest
    // first), then after each committed transaction that changed the
    // conversation's messages what it did to the window: the messages that
    // entered or changed, and those that left (a commit that only touched
    // messages below a full window delivers nothing). A new message costs
    // reading that message, not the window. The handle widens the window by
    // older messages while the watch runs.
    MessageWindowWatch watchMessages(QString jid, int limit, MessagesObserver observer);
    // Time of the newest message (retracted ones included) whose chatJid is
    // exactly `jid` (not reduced to bare).
    QCoro::Task<std::optional<qint64>> latestTimestamp(QString jid);
    QCoro::Task<> markIncomingRead(QString jid);
    // Stores the message under bare(chatJid), replacing the stored message with
    // the same localId, and updates the conversation's preview (creating the
    // conversation when its first visible message has text).
    QCoro::Task<> upsertMessage(ChatMessage message);
    // upsertMessage for a message read from the server's archive. A server may
    // keep the archive of a conversation deleted here, so while the
    // conversation carries a deletion mark only a message whose
    // serverTimestamp (the archive's time stamp) is after the mark is stored;
    // one without a stamp is not. Answers whether the message was stored.
    QCoro::Task<bool> upsertArchivedMessage(ChatMessage message);
    // Merges received messages into the store in one transaction (ChatStore::takeArrivingMessages).
    QCoro::Task<> takeArrivingMessages(QList<ArrivingMessage> messages);
    // Deletes the message with this localId; the preview is left as it is.
    QCoro::Task<> deleteMessage(QString localId);

    // Keys.
    QCoro::Task<std::optional<PeerKey>> getPeerKey(QString jid);
    QCoro::Task<> savePeerKey(PeerKey key);
    QCoro::Task<QList<PeerKey>> getAllPeerKeys();
    // The own key of bare(jid) with its recovery code from the secure store.
    QCoro::Task<std::optional<MyKey>> getMyKey(QString jid);
    // Stores the key under bare(jid); a recovery code goes to the secure store
    // (throws SecureStoreError, storing nothing, when it refuses), never to the
    // database. A key without a code leaves a code already kept in place.
    QCoro::Task<> saveMyKey(MyKey key);

    // The last open conversation, kept in the side file. Never fail: writing
    // ignores errors, reading answers none for anything unreadable or empty.
    QCoro::Task<> setLastActiveChat(std::optional<QString> jid);
    QCoro::Task<std::optional<QString>> lastActiveChat();

private:
    ChatDatabase(QString directory, QString name, std::shared_ptr<ChatStoreThread> thread,
                 std::shared_ptr<SecureStore> secureStore);

    // Runs `job` with the store on the store's thread; resumes here with its result.
    template <typename Job> auto _run(Job job);
    template <typename Record, typename Query>
    ChatWatch _watch(ChatWatchScope scope, Query query,
                     std::function<void(const QList<Record> &)> observer);
    // Registers `refresh` with the store's thread; the handle stops it.
    ChatWatch _addWatch(ChatWatchScope scope, std::shared_ptr<bool> active,
                        std::function<void(ChatStore &, const ChatChange *)> refresh);
    // A function that hands its value to `observer` on this object's thread,
    // unless the watch `active` stands for has ended by then.
    template <typename Value>
    std::function<void(Value)> _deliverer(std::shared_ptr<bool> active, std::function<void(const Value &)> observer);
    QCoro::Task<std::optional<QString>> _readRecoveryCode(MyKey stored);

    QString directory_;
    QString name_;
    std::shared_ptr<ChatStoreThread> thread_;
    std::shared_ptr<SecureStore> secureStore_;
    quint64 nextWatchId_ = 1;
};

} // namespace ostrel
