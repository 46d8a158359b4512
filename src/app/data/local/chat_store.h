#pragma once

#include "data/local/arriving_message.h"
#include "data/local/chat_change.h"
#include "data/local/message_place.h"
#include "domain/chat_message.h"
#include "domain/chat_session.h"
#include "data/local/my_key.h"
#include "data/local/peer_key.h"
#include "data/local/sqlite_database.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel {

// The chat store's queries and changes, run synchronously on the thread that
// owns the connection. Arguments are taken as given: reducing addresses to
// bare JIDs is the caller's job (ChatDatabase). Every change runs in one write
// transaction; after each commit the commit listener hears what changed.
// Throws ChatDatabaseError.
class ChatStore {
public:
    using CommitListener = std::function<void(const ChatChange &)>;

    // Opens the store file, upgrading its layout. The file is only ever read
    // before it is known to be a chat store, so a foreign or damaged file is
    // never changed.
    static std::unique_ptr<ChatStore> open(const QString &filePath);

    explicit ChatStore(std::unique_ptr<SqliteDatabase> db);

    void setCommitListener(CommitListener listener) { commitListener_ = std::move(listener); }

    // Conversations.
    QList<ChatSession> allSessions();
    std::optional<ChatSession> session(const QString &remoteJid);
    void upsertSession(ChatSession session);
    void bumpSessionActivity(const QString &remoteJid, qint64 timestamp, qint64 unreadDelta);
    void setSessionRead(const QString &remoteJid);
    void setSessionState(const QString &remoteJid, const std::optional<QString> &state);
    void setSessionMood(const QString &remoteJid, const std::optional<QString> &mood,
                        const std::optional<QString> &moodText);
    void setSessionPresence(const QString &remoteJid, bool online, bool clearStatus, const std::optional<QString> &show,
                            const std::optional<QString> &standardId, const std::optional<QString> &statusText,
                            bool xstatusBirthday, const std::optional<QString> &xstatusDesc,
                            const std::optional<QString> &xstatusId);
    void clearStaleComposing();
    void backfillLastMessages();
    void dedupeSessions();
    void cleanupSessions(const QString &ownBareJid);
    // Deletes the conversation with its messages and marks it deleted at
    // `deletedAt`, replacing an earlier mark.
    void deleteChat(const QString &remoteJid, qint64 deletedAt);
    // When the conversation was last deleted here; none when never.
    std::optional<qint64> deletionMark(const QString &remoteJid);

    // Messages.
    std::optional<ChatMessage> messageById(qint64 id);
    std::optional<ChatMessage> messageByLocalId(const QString &localId);
    std::optional<ChatMessage> messageByStanzaId(const QString &stanzaId);
    std::optional<ChatMessage> pendingOutgoing(const QString &chatJid, const QString &body);
    QList<ChatMessage> sendingMessages();
    // Visible messages of the conversation, newest first; all of them without a limit.
    QList<ChatMessage> messages(const QString &chatJid, std::optional<int> limit);
    // The newest `limit` visible messages of the conversation older than `place`, newest first.
    QList<ChatMessage> messagesOlderThan(const QString &chatJid, MessagePlace place, int limit);
    std::optional<qint64> latestTimestamp(const QString &chatJid);
    void markIncomingRead(const QString &chatJid);
    void upsertMessage(ChatMessage message);
    // upsertMessage for a message read from the server's archive, unless its
    // conversation was deleted here and the message's server time stamp is
    // missing or not after the deletion. Answers whether it was stored.
    bool upsertArchivedMessage(ChatMessage message);
    void deleteMessage(const QString &localId);
    // Merges received messages into the store, all in one transaction: a
    // message already held (by origin-id) takes the server's id, time stamp,
    // delivery and text; an own message still sending with the same text
    // becomes the server's copy; a message already held by its server id
    // takes a changed text as an edit, except from the archive once it was
    // corrected; a retracted message stays retracted.
    // Anything else is stored, archived messages subject to the deletion mark
    // (as upsertArchivedMessage), live ones bumping the conversation's activity
    // and unread count. `now` is the edit time of texts changed here.
    void takeArrivingMessages(const QList<ArrivingMessage> &messages, qint64 now);

    // Keys. The store keeps whatever MyKey it is given; keeping the recovery
    // code out is ChatDatabase's job.
    std::optional<PeerKey> peerKey(const QString &jid);
    QList<PeerKey> allPeerKeys();
    void savePeerKey(PeerKey key);
    std::optional<MyKey> myKey(const QString &jid);
    void saveMyKey(MyKey key);
    // Drops the recovery code of the stored key `id` if it still is `code`.
    void clearRecoveryCode(qint64 id, const QString &code);

private:
    // Runs `change` in one write transaction and tells the listener after the
    // commit. Nesting is not allowed: SQLite has no nested BEGIN.
    template <typename Change> void write(Change &&change);

    // These run inside write(): they note the collections they change.
    qint64 putSession(const ChatSession &session);
    qint64 putMessage(const ChatMessage &message);
    void deleteSessionById(qint64 id);
    void deleteMessagesOf(const QString &chatJid);
    ChatSession getOrCreateSession(const QString &remoteJid);
    std::optional<ChatMessage> newestVisibleMessage(const QString &chatJid);
    std::optional<QString> chatOfMessage(qint64 id);
    // upsertMessage's work, inside the caller's transaction.
    void putMessageAndPreview(ChatMessage message);
    // Stores the message, keeping the row of a stored message with its localId.
    void putMessageKeepingRow(ChatMessage message);
    // Brings the conversation's preview and activity up to its newest message.
    void refreshPreview(const QString &chatJid);
    // bumpSessionActivity's work, inside the caller's transaction.
    void applySessionActivity(const QString &remoteJid, qint64 timestamp, qint64 unreadDelta);
    // One message of takeArrivingMessages; true when a new archived message
    // was put (its conversation's preview is then refreshed once for the batch).
    bool takeArriving(const ArrivingMessage &arriving, qint64 now);
    // Whether the deletion mark keeps an archived message out.
    bool keptOutByDeletionMark(const ChatMessage &message);

    std::unique_ptr<SqliteDatabase> db_;
    CommitListener commitListener_;
    ChatChange changed_;
    bool inTransaction_ = false;
};

} // namespace ostrel
