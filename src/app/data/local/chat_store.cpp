/*
 * Runs the chat store's SQL and turns each committed write into one notice of what it changed. A
 * writer wraps its work in write(), which opens the transaction, lets the put and delete helpers
 * record what they touch in changed_, and hands that record to commitListener_ after the commit.
 * The helpers open no transaction themselves, so several can share one write(); called outside it,
 * their notes would be wiped by the next write. Reads bind a cached statement and pass it to
 * collect or first, which reset it. Changes to messages mostly end in refreshPreview, which brings
 * the conversation's row in line with its newest visible message.
 */
#include "data/local/chat_store.h"

#include "data/local/chat_address.h"
#include "data/local/chat_database_error.h"
#include "data/local/chat_store_rows.h"
#include "data/local/chat_store_schema.h"
#include "domain/record_id.h"
#include "data/local/session_repair.h"

#include <QDateTime>
#include <QHash>

namespace ostrel {
namespace {

// Statements are cached by the address of their text: keep them here.
constexpr char kAllSessions[] =
    "SELECT " OSTREL_SESSION_COLUMNS " FROM ChatSession ORDER BY lastActivityAt DESC, id ASC";
// Should a JID be stored twice, the lowest id wins, so repeated lookups agree on one row until
// dedupeSessions merges them.
constexpr char kSessionByJid[] =
    "SELECT " OSTREL_SESSION_COLUMNS " FROM ChatSession WHERE remoteJid = ?1 ORDER BY id LIMIT 1";
constexpr char kSessionsInState[] =
    "SELECT " OSTREL_SESSION_COLUMNS " FROM ChatSession WHERE chatState = ?1 ORDER BY id";
// REPLACE swaps the whole row. A caller that wants to change one field has to start from the
// stored record, or the other fields are lost.
constexpr char kPutSession[] =
    "INSERT OR REPLACE INTO ChatSession (" OSTREL_SESSION_COLUMNS ") VALUES (" OSTREL_SESSION_PLACEHOLDERS ")";
constexpr char kDeleteSession[] = "DELETE FROM ChatSession WHERE id = ?1";

constexpr char kMessageById[] = "SELECT " OSTREL_MESSAGE_COLUMNS " FROM ChatMessage WHERE id = ?1";
constexpr char kMessageByLocalId[] =
    "SELECT " OSTREL_MESSAGE_COLUMNS " FROM ChatMessage WHERE localId = ?1 ORDER BY id LIMIT 1";
constexpr char kMessageIdByLocalId[] = "SELECT id FROM ChatMessage WHERE localId = ?1 ORDER BY id LIMIT 1";
constexpr char kChatOfMessage[] = "SELECT chatJid FROM ChatMessage WHERE id = ?1";
constexpr char kMessageByStanzaId[] =
    "SELECT " OSTREL_MESSAGE_COLUMNS " FROM ChatMessage WHERE stanzaId = ?1 ORDER BY id LIMIT 1";
// A missing stanzaId marks a message as unconfirmed. The oldest match comes first: with "ok" sent
// twice as rows 5 and 8, the first confirmation carrying a stanza id settles row 5 and the next
// one finds row 8.
constexpr char kPendingOutgoing[] = "SELECT " OSTREL_MESSAGE_COLUMNS
                                    " FROM ChatMessage WHERE chatJid = ?1 AND isOutgoing = 1 AND stanzaId IS NULL"
                                    " AND body = ?2 ORDER BY id LIMIT 1";
// Goes by the delivery status, not by a missing stanzaId as kPendingOutgoing does, so the two can
// answer different messages.
constexpr char kSendingMessages[] =
    "SELECT " OSTREL_MESSAGE_COLUMNS " FROM ChatMessage WHERE isOutgoing = 1 AND deliveryStatus = ?1 ORDER BY id";
// LIMIT -1 is no limit. Equal times: the later stored first.
constexpr char kVisibleMessages[] = "SELECT " OSTREL_MESSAGE_COLUMNS
                                    " FROM ChatMessage WHERE chatJid = ?1 AND isRetracted = 0"
                                    " ORDER BY timestamp DESC, id DESC LIMIT ?2";
// The same order, continued below the place (timestamp ?2, id ?3); the
// first term keeps the scan on the (chatJid, timestamp) index.
constexpr char kOlderVisibleMessages[] = "SELECT " OSTREL_MESSAGE_COLUMNS
                                         " FROM ChatMessage WHERE chatJid = ?1 AND isRetracted = 0"
                                         " AND timestamp <= ?2 AND (timestamp < ?2 OR id < ?3)"
                                         " ORDER BY timestamp DESC, id DESC LIMIT ?4";
// Retracted messages count here, unlike in the visible-message queries. Over no rows max() still
// answers one row, holding NULL.
constexpr char kLatestTimestamp[] = "SELECT max(timestamp) FROM ChatMessage WHERE chatJid = ?1";
constexpr char kUnreadIncoming[] = "SELECT id FROM ChatMessage WHERE chatJid = ?1 AND isOutgoing = 0 AND isRead = 0";
constexpr char kMarkIncomingRead[] =
    "UPDATE ChatMessage SET isRead = 1 WHERE chatJid = ?1 AND isOutgoing = 0 AND isRead = 0";
constexpr char kPutMessage[] =
    "INSERT OR REPLACE INTO ChatMessage (" OSTREL_MESSAGE_COLUMNS ") VALUES (" OSTREL_MESSAGE_PLACEHOLDERS ")";
constexpr char kDeleteMessage[] = "DELETE FROM ChatMessage WHERE id = ?1";
constexpr char kDeleteMessagesOfChat[] = "DELETE FROM ChatMessage WHERE chatJid = ?1";

constexpr char kDeletionMark[] = "SELECT deletedAt FROM ChatDeletionMark WHERE remoteJid = ?1";
constexpr char kPutDeletionMark[] = "INSERT OR REPLACE INTO ChatDeletionMark (remoteJid, deletedAt) VALUES (?1, ?2)";

constexpr char kPeerKeyByJid[] =
    "SELECT " OSTREL_PEER_KEY_COLUMNS " FROM PeerKey WHERE jid = ?1 ORDER BY id LIMIT 1";
constexpr char kAllPeerKeys[] = "SELECT " OSTREL_PEER_KEY_COLUMNS " FROM PeerKey ORDER BY id";
constexpr char kPutPeerKey[] =
    "INSERT OR REPLACE INTO PeerKey (" OSTREL_PEER_KEY_COLUMNS ") VALUES (" OSTREL_PEER_KEY_PLACEHOLDERS ")";
constexpr char kMyKeyByJid[] = "SELECT " OSTREL_MY_KEY_COLUMNS " FROM MyKey WHERE jid = ?1 ORDER BY id LIMIT 1";
constexpr char kPutMyKey[] =
    "INSERT OR REPLACE INTO MyKey (" OSTREL_MY_KEY_COLUMNS ") VALUES (" OSTREL_MY_KEY_PLACEHOLDERS ")";
// The code is part of the condition, so a row whose code was replaced or already cleared since it
// was read stays as it is.
constexpr char kClearRecoveryCode[] = "UPDATE MyKey SET recoveryCode = NULL WHERE id = ?1 AND recoveryCode = ?2";

const QString kComposing = QStringLiteral("composing");

// Resets a statement when its user is done, so no read stays open.
class StatementUse {
public:
    // Takes a statement whose values may already be bound. The reset happens in the destructor, so
    // it also covers early returns and exceptions.
    explicit StatementUse(SqliteStatement &statement) : statement_(statement) {}
    ~StatementUse() { statement_.reset(); }
    SqliteStatement *operator->() { return &statement_; }
    SqliteStatement &operator*() { return statement_; }

private:
    SqliteStatement &statement_;
};

// Steps through the whole result and copies the rows out before the reset. The caller binds the
// parameters beforehand; afterwards the statement is free again, and writing to the same table
// disturbs no open read.
template <typename Read> auto collect(SqliteStatement &statement, Read read) {
    StatementUse use(statement);
    QList<decltype(read(statement))> rows;
    while (statement.step())
        rows.append(read(statement));
    return rows;
}

// The row is read into the return value before `use` resets the statement, so the result does not
// depend on the statement any more. No row gives nullopt; further rows are not looked at.
template <typename Read> auto first(SqliteStatement &statement, Read read) -> std::optional<decltype(read(statement))> {
    StatementUse use(statement);
    if (!statement.step())
        return std::nullopt;
    return read(statement);
}

} // namespace

// The order matters: version check, read-only check, settings, then the schema upgrade. The
// upgrade is the first step here that changes tables, and it already runs under the journal
// settings made above it.
std::unique_ptr<ChatStore> ChatStore::open(const QString &filePath) {
    auto db = std::make_unique<SqliteDatabase>(filePath);
    // Read before any write: a foreign, damaged or newer file fails here and
    // stays exactly as it was.
    ChatStoreSchema::requireKnown(*db, ChatStoreSchema::versionOf(*db));
    if (db->isReadOnly())
        db->fail(QStringLiteral("the file is read-only"));
    // Set ahead of the statements that need a lock, so that they wait up to 5 seconds for another
    // connection instead of failing at once.
    db->execute("PRAGMA busy_timeout = 5000");
    // WAL: commits do not rewrite pages in place, and a crash cannot leave a
    // half-written page behind.
    db->execute("PRAGMA journal_mode = WAL");
    // In WAL mode this syncs less often: a power cut may lose the latest commits but does not
    // damage the file.
    db->execute("PRAGMA synchronous = NORMAL");
    ChatStoreSchema::upgrade(*db);
    return std::make_unique<ChatStore>(std::move(db));
}

ChatStore::ChatStore(std::unique_ptr<SqliteDatabase> db) : db_(std::move(db)) {}

// The one place where transactions begin. It expects `change` to do its work through helpers that
// note what they touched; the listener hears about the transaction as a whole, not about single
// statements.
template <typename Change> void ChatStore::write(Change &&change) {
    // Transactions do not nest: an inner write() would clear the notes of the outer one and commit
    // on its own. Code that needs several changes at once calls the helpers inside a single
    // write().
    if (inTransaction_)
        db_->fail(QStringLiteral("a write transaction was opened inside another"));
    inTransaction_ = true;
    changed_ = {};
    try {
        SqliteWriteTransaction transaction(*db_);
        change();
        transaction.commit();
    } catch (...) {
        // Puts the store back into a usable state before the error goes on: the next write is not
        // taken for a nested one, and notes of the failed change are not reported.
        inTransaction_ = false;
        changed_ = {};
        throw;
    }
    // Flag and notes are both cleared before the listener runs, so it finds the store outside any
    // write. A transaction that noted nothing, such as marking an unknown conversation read, is
    // not announced.
    inTransaction_ = false;
    const ChatChange changed = std::exchange(changed_, {});
    if (!changed.isEmpty() && commitListener_)
        commitListener_(changed);
}

// --- conversations ---

QList<ChatSession> ChatStore::allSessions() { return collect(db_->statement(kAllSessions), rows::readSession); }

std::optional<ChatSession> ChatStore::session(const QString &remoteJid) {
    auto &statement = db_->statement(kSessionByJid);
    statement.bind(1, remoteJid);
    return first(statement, rows::readSession);
}

// Notes a change even when the record equals the stored one, so callers that want to spare the
// watches compare first, as refreshPreview does. The answer is the id of the row written.
qint64 ChatStore::putSession(const ChatSession &session) {
    auto &statement = db_->statement(kPutSession);
    StatementUse use(statement);
    rows::bindSession(statement, session);
    statement.run();
    changed_.note(ChatCollection::Sessions);
    return db_->lastInsertId();
}

void ChatStore::deleteSessionById(qint64 id) {
    auto &statement = db_->statement(kDeleteSession);
    StatementUse use(statement);
    statement.bind(1, id);
    statement.run();
    // Has to be asked right after run(), since the count belongs to the latest statement that
    // changed rows. Deleting an id that is not there announces nothing.
    if (db_->changes() > 0)
        changed_.note(ChatCollection::Sessions);
}

// May write, so it belongs inside write(). A new conversation starts with the current time as its
// activity, where applySessionActivity starts at 0 and takes the time it is given.
ChatSession ChatStore::getOrCreateSession(const QString &remoteJid) {
    if (auto existing = session(remoteJid))
        return *existing;
    ChatSession created;
    created.remoteJid = remoteJid;
    created.lastActivityAt = QDateTime::currentMSecsSinceEpoch();
    // The new id goes into the returned record, so a later putSession of it replaces this row
    // instead of adding a second one.
    created.id = putSession(created);
    return created;
}

void ChatStore::upsertSession(ChatSession session) {
    write([&] {
        // The stored id wins over the caller's, which keeps one row for a JID when the caller
        // built the record afresh.
        if (auto stored = this->session(session.remoteJid))
            session.id = stored->id;
        putSession(session);
    });
}

void ChatStore::bumpSessionActivity(const QString &remoteJid, qint64 timestamp, qint64 unreadDelta) {
    write([&] { applySessionActivity(remoteJid, timestamp, unreadDelta); });
}

// Kept apart from bumpSessionActivity so that takeArriving can use it inside its own transaction.
void ChatStore::applySessionActivity(const QString &remoteJid, qint64 timestamp, qint64 unreadDelta) {
    ChatSession session;
    if (auto stored = this->session(remoteJid)) {
        session = *stored;
    } else {
        session.remoteJid = remoteJid;
        session.displayName = displayLabel(std::nullopt, remoteJid);
        session.lastActivityAt = 0;
    }
    // Activity moves forward only: stored 900 with timestamp 700 stays 900, with 950 it becomes
    // 950. A conversation created above starts at 0, so it takes any positive time.
    if (session.lastActivityAt < timestamp)
        session.lastActivityAt = timestamp;
    // The sum stays within 0..9999: 9998 plus 5 gives 9999, and 1 minus 3 gives 0.
    session.unreadCount = session_repair::clampedUnread(session.unreadCount, unreadDelta);
    putSession(session);
}

void ChatStore::setSessionRead(const QString &remoteJid) {
    write([&] {
        // Changes an existing conversation only; an unknown JID creates none and wakes no watch.
        // setSessionState and setSessionMood follow the same rule.
        auto session = this->session(remoteJid);
        if (!session)
            return;
        session->unreadCount = 0;
        putSession(*session);
    });
}

void ChatStore::setSessionState(const QString &remoteJid, const std::optional<QString> &state) {
    write([&] {
        auto session = this->session(remoteJid);
        if (!session)
            return;
        session->chatState = state;
        putSession(*session);
    });
}

void ChatStore::setSessionMood(const QString &remoteJid, const std::optional<QString> &mood,
                               const std::optional<QString> &moodText) {
    write([&] {
        auto session = this->session(remoteJid);
        if (!session)
            return;
        session->mood = mood;
        session->moodText = moodText;
        putSession(*session);
    });
}

// Online and status are handled apart: going offline drops the typing state and the status, while
// `clearStatus` drops the status of a peer who stays online.
void ChatStore::setSessionPresence(const QString &remoteJid, bool online, bool clearStatus,
                                   const std::optional<QString> &show, const std::optional<QString> &standardId,
                                   const std::optional<QString> &statusText, bool xstatusBirthday,
                                   const std::optional<QString> &xstatusDesc,
                                   const std::optional<QString> &xstatusId) {
    write([&] {
        ChatSession session = getOrCreateSession(remoteJid);
        session.isOnline = online;
        if (!online)
            session.chatState.reset();
        if (!online || clearStatus) {
            session.show.reset();
            session.statusText.reset();
            session.standardId.reset();
            session.xstatusId.reset();
            session.xstatusDesc.reset();
            session.xstatusBirthday = false;
        } else {
            // A `show` value alone counts as a status, while empty texts do not. The fields are
            // then replaced together: a presence with `show` "away" and nothing else also removes
            // an earlier status text.
            const bool carriesStatus = standardId || xstatusId || (statusText && !statusText->isEmpty()) ||
                                       (xstatusDesc && !xstatusDesc->isEmpty()) || show;
            // A bare availability presence keeps a status already known.
            if (carriesStatus) {
                session.show = show;
                session.statusText = statusText;
                session.standardId = standardId;
                session.xstatusId = xstatusId;
                session.xstatusBirthday = xstatusBirthday;
                session.xstatusDesc = xstatusDesc;
            }
        }
        putSession(session);
    });
}

// Reads first and opens a transaction only when there is something to clear, so a start without
// leftovers writes nothing.
void ChatStore::clearStaleComposing() {
    auto &statement = db_->statement(kSessionsInState);
    statement.bind(1, kComposing);
    const QList<ChatSession> composing = collect(statement, rows::readSession);
    if (composing.isEmpty())
        return;
    write([&] {
        for (ChatSession session : composing) {
            session.chatState.reset();
            putSession(session);
        }
    });
}

// Collects the rows that really differ before it writes, so a second run over repaired data opens
// no transaction. lastActivityAt is left alone, and the list keeps its order.
void ChatStore::backfillLastMessages() {
    const QList<ChatSession> sessions = allSessions();
    QList<ChatSession> repaired;
    for (ChatSession session : sessions) {
        const ChatSession before = session;
        session.displayName = displayLabel(session.displayName, session.remoteJid);
        // The newest visible message, as upsertMessage previews it: a retracted
        // newest message must not bring back an empty preview at every start.
        if (auto latest = newestVisibleMessage(session.remoteJid)) {
            session.lastMessage = latest->body;
            session.lastMessageFromMe = latest->isOutgoing;
        }
        if (session != before)
            repaired.append(session);
    }
    if (repaired.isEmpty())
        return;
    write([&] {
        for (const ChatSession &session : repaired)
            putSession(session);
    });
}

// Sorts the conversations into invalid keys and groups by JID before it writes. Messages of merged
// conversations need no move, because they hang on the JID, which the duplicates share.
void ChatStore::dedupeSessions() {
    const QList<ChatSession> sessions = allSessions();
    QList<ChatSession> invalid;
    QHash<QString, QList<ChatSession>> byJid;
    // QHash has no fixed order, so the JIDs are kept in the order first seen. Rows for A, B, A
    // give the order A, B and one duplicate group holding both rows of A.
    QStringList jidOrder;
    for (const ChatSession &session : sessions) {
        if (session_repair::isInvalidKey(session.remoteJid)) {
            invalid.append(session);
            continue;
        }
        auto &group = byJid[session.remoteJid];
        if (group.isEmpty())
            jidOrder.append(session.remoteJid);
        group.append(session);
    }
    QList<QList<ChatSession>> duplicates;
    for (const QString &jid : jidOrder) {
        if (byJid.value(jid).size() > 1)
            duplicates.append(byJid.value(jid));
    }
    if (invalid.isEmpty() && duplicates.isEmpty())
        return;
    write([&] {
        for (const ChatSession &session : invalid) {
            deleteSessionById(session.id);
            deleteMessagesOf(session.remoteJid);
        }
        for (const QList<ChatSession> &group : duplicates) {
            const session_repair::Merge merge = session_repair::mergeDuplicates(group);
            for (qint64 id : merge.removedIds)
                deleteSessionById(id);
            // Written after the deletions, so the merged record stands whatever ids were removed
            // before it.
            putSession(merge.survivor);
        }
    });
}

// Deletes each stray conversation together with its messages, in one transaction for the lot, so a
// failure halfway leaves no messages without their conversation.
void ChatStore::cleanupSessions(const QString &ownBareJid) {
    QList<ChatSession> stray;
    for (const ChatSession &session : allSessions()) {
        if (session_repair::isStrayFullJid(session.remoteJid, ownBareJid))
            stray.append(session);
    }
    if (stray.isEmpty())
        return;
    write([&] {
        for (const ChatSession &session : stray) {
            deleteSessionById(session.id);
            deleteMessagesOf(session.remoteJid);
        }
    });
}

// Messages, conversation and mark go in one transaction. Were the mark missing after a crash, the
// archive could bring the deleted messages back.
void ChatStore::deleteChat(const QString &remoteJid, qint64 deletedAt) {
    write([&] {
        deleteMessagesOf(remoteJid);
        if (auto session = this->session(remoteJid))
            deleteSessionById(session->id);
        // Written even when there was no conversation or message to delete. The mark itself is not
        // noted as a change, so such a call wakes no watch.
        auto &mark = db_->statement(kPutDeletionMark);
        StatementUse use(mark);
        mark.bind(1, remoteJid);
        mark.bind(2, deletedAt);
        mark.run();
    });
}

std::optional<qint64> ChatStore::deletionMark(const QString &remoteJid) {
    auto &statement = db_->statement(kDeletionMark);
    statement.bind(1, remoteJid);
    return first(statement, [](const SqliteStatement &row) { return row.integer(0); });
}

// --- messages ---

std::optional<ChatMessage> ChatStore::messageById(qint64 id) {
    auto &statement = db_->statement(kMessageById);
    statement.bind(1, id);
    return first(statement, rows::readMessage);
}

std::optional<ChatMessage> ChatStore::messageByLocalId(const QString &localId) {
    auto &statement = db_->statement(kMessageByLocalId);
    statement.bind(1, localId);
    return first(statement, rows::readMessage);
}

std::optional<ChatMessage> ChatStore::messageByStanzaId(const QString &stanzaId) {
    auto &statement = db_->statement(kMessageByStanzaId);
    statement.bind(1, stanzaId);
    return first(statement, rows::readMessage);
}

std::optional<ChatMessage> ChatStore::pendingOutgoing(const QString &chatJid, const QString &body) {
    auto &statement = db_->statement(kPendingOutgoing);
    statement.bind(1, chatJid);
    statement.bind(2, body);
    return first(statement, rows::readMessage);
}

QList<ChatMessage> ChatStore::sendingMessages() {
    auto &statement = db_->statement(kSendingMessages);
    statement.bind(1, ChatMessage::kPending);
    return collect(statement, rows::readMessage);
}

// Answers visible messages, newest first. Without a limit -1 is bound, which makes the query
// unlimited.
QList<ChatMessage> ChatStore::messages(const QString &chatJid, std::optional<int> limit) {
    auto &statement = db_->statement(kVisibleMessages);
    statement.bind(1, chatJid);
    statement.bind(2, qint64(limit.value_or(-1)));
    return collect(statement, rows::readMessage);
}

// `place` is the message to continue below and is itself left out. For place (500, id 7) the row
// (500, id 6) follows and (499, id 20) too, while (500, id 9) does not: it sorts above. Comparing
// times alone would skip or repeat messages of the same time.
QList<ChatMessage> ChatStore::messagesOlderThan(const QString &chatJid, MessagePlace place, int limit) {
    auto &statement = db_->statement(kOlderVisibleMessages);
    statement.bind(1, chatJid);
    statement.bind(2, place.timestamp);
    statement.bind(3, place.id);
    statement.bind(4, qint64(limit));
    return collect(statement, rows::readMessage);
}

std::optional<qint64> ChatStore::latestTimestamp(const QString &chatJid) {
    auto &statement = db_->statement(kLatestTimestamp);
    statement.bind(1, chatJid);
    // `first` wraps an already optional number in a second optional. An empty conversation gives a
    // row holding NULL, and value_or folds both kinds of "none" into one.
    return first(statement, [](const SqliteStatement &row) { return row.optionalInteger(0); }).value_or(std::nullopt);
}

// Shares the query of messages() with a limit of 1, so the preview and the top of the message list
// agree on which message is newest, even among equal times.
std::optional<ChatMessage> ChatStore::newestVisibleMessage(const QString &chatJid) {
    auto &statement = db_->statement(kVisibleMessages);
    statement.bind(1, chatJid);
    statement.bind(2, qint64(1));
    return first(statement, rows::readMessage);
}

std::optional<QString> ChatStore::chatOfMessage(qint64 id) {
    auto &statement = db_->statement(kChatOfMessage);
    statement.bind(1, id);
    return first(statement, [](const SqliteStatement &row) { return row.text(0); });
}

// The single place where a message row is written. It works by id; finding the row that belongs to
// a localId is the task of putMessageKeepingRow.
qint64 ChatStore::putMessage(const ChatMessage &message) {
    auto &statement = db_->statement(kPutMessage);
    StatementUse use(statement);
    if (message.id != kUnsavedRecordId) {
        // A stored message put under another conversation leaves its old one.
        if (auto previous = chatOfMessage(message.id))
            changed_.noteMessageOf(*previous, message.id);
    }
    rows::bindMessage(statement, message);
    statement.run();
    const qint64 id = db_->lastInsertId();
    changed_.noteMessageOf(message.chatJid, id);
    return id;
}

void ChatStore::deleteMessagesOf(const QString &chatJid) {
    auto &statement = db_->statement(kDeleteMessagesOfChat);
    StatementUse use(statement);
    statement.bind(1, chatJid);
    statement.run();
    // The deleted ids are not known here, so the whole conversation is noted rather than single
    // messages.
    if (db_->changes() > 0)
        changed_.noteAllMessagesOf(chatJid);
}

void ChatStore::markIncomingRead(const QString &chatJid) {
    write([&] {
        // Named one by one: usually only the few newest are unread, and a
        // watch then reads just those.
        auto &unread = db_->statement(kUnreadIncoming);
        unread.bind(1, chatJid);
        // Collected before the update, since afterwards no row matches isRead = 0 and the changed
        // ids could not be told.
        const QList<qint64> ids = collect(unread, [](const SqliteStatement &row) { return row.integer(0); });
        if (ids.isEmpty())
            return;
        auto &statement = db_->statement(kMarkIncomingRead);
        StatementUse use(statement);
        statement.bind(1, chatJid);
        statement.run();
        for (qint64 id : ids)
            changed_.noteMessageOf(chatJid, id);
    });
}

void ChatStore::upsertMessage(ChatMessage message) {
    write([&] { putMessageAndPreview(std::move(message)); });
}

bool ChatStore::upsertArchivedMessage(ChatMessage message) {
    // Set after the put, so a message kept out answers false. A failed write throws out of write()
    // and gives no answer at all.
    bool stored = false;
    // The mark is read in the same transaction, so a deletion cannot slip in
    // between the check and the put.
    write([&] {
        if (keptOutByDeletionMark(message))
            return;
        putMessageAndPreview(std::move(message));
        stored = true;
    });
    return stored;
}

// With a mark at 1000, a stamp of 1000 is kept out and 1001 is let in. Without a mark everything
// passes, stamped or not.
bool ChatStore::keptOutByDeletionMark(const ChatMessage &message) {
    const auto deletedAt = deletionMark(message.chatJid);
    // Without a stamp the message cannot be shown to be newer, and the
    // archive would bring it back at every sync.
    return deletedAt && (!message.serverTimestamp || *message.serverTimestamp <= *deletedAt);
}

void ChatStore::takeArrivingMessages(const QList<ArrivingMessage> &messages, qint64 now) {
    write([&] {
        // Conversations that got new archived messages, each once. Their previews wait until the
        // whole batch is in: 300 archived messages of one chat cost one refresh instead of 300.
        QList<QString> newIn;
        for (const ArrivingMessage &arriving : messages) {
            if (takeArriving(arriving, now) && !newIn.contains(arriving.message.chatJid))
                newIn.push_back(arriving.message.chatJid);
        }
        for (const QString &chatJid : newIn)
            refreshPreview(chatJid);
    });
}

// Tries to match the message to a stored one before adding it: by originId as localId, then an own
// unconfirmed message with the same text, then by stanzaId. True is answered only for a newly
// stored archived message, whose preview the caller still has to refresh; the other branches that
// write do that themselves.
bool ChatStore::takeArriving(const ArrivingMessage &arriving, qint64 now) {
    const ChatMessage &candidate = arriving.message;
    const QString &body = candidate.body;
    if (auto existing = messageByLocalId(arriving.originId.value_or(QString()))) {
        // A retracted message stays retracted: a late copy changes neither its text nor its ids.
        if (existing->isRetracted)
            return false;
        bool changed = false;
        // Only a value the copy carries is taken over, so a copy without a stanza id or stamp does
        // not erase the stored one.
        if (candidate.stanzaId && existing->stanzaId != candidate.stanzaId) {
            existing->stanzaId = candidate.stanzaId;
            changed = true;
        }
        if (candidate.serverTimestamp && existing->serverTimestamp != candidate.serverTimestamp) {
            existing->serverTimestamp = candidate.serverTimestamp;
            changed = true;
        }
        if (candidate.isOutgoing && existing->raiseDeliveryStatus(ChatMessage::kDelivered))
            changed = true;
        // The archive keeps a message as first sent and its corrections apart:
        // its copy of a corrected message must not undo the correction.
        const bool corrected = arriving.fromArchive && existing->isEdited;
        if (!body.isEmpty() && body != existing->body && !corrected) {
            existing->body = body;
            // A different text counts as an edit. A message already marked edited keeps its first
            // edit time; only the text is replaced.
            if (!existing->isEdited) {
                existing->isEdited = true;
                existing->editedAt = existing->editedAt.value_or(now);
            }
            changed = true;
        }
        // A copy that brings nothing new ends without a write, so repeated deliveries wake no
        // watch.
        if (changed)
            putMessageAndPreview(std::move(*existing));
        return false;
    }
    if (candidate.isOutgoing) {
        // Covers an own message that comes back without a known originId: the waiting row takes
        // over its stanza id and stamp instead of a second bubble appearing.
        if (auto pending = pendingOutgoing(candidate.chatJid, body)) {
            pending->stanzaId = candidate.stanzaId;
            pending->serverTimestamp = candidate.serverTimestamp;
            pending->raiseDeliveryStatus(ChatMessage::kDelivered);
            if (!body.isEmpty() && body != pending->body) {
                pending->body = body;
                pending->isEdited = true;
                pending->editedAt = pending->editedAt.value_or(now);
            }
            putMessageAndPreview(std::move(*pending));
            return false;
        }
    }
    if (auto duplicate = messageByStanzaId(candidate.stanzaId.value_or(QString()))) {
        const bool corrected = arriving.fromArchive && duplicate->isEdited;
        // The same stanzaId is not enough to change the text: conversation and direction have to
        // agree as well. When they do not, the message is still treated as known and is not stored
        // again.
        if (duplicate->chatJid == candidate.chatJid && duplicate->isOutgoing == candidate.isOutgoing
            && !duplicate->isRetracted && !corrected && !body.isEmpty() && body != duplicate->body) {
            duplicate->body = body;
            duplicate->isEdited = true;
            duplicate->editedAt = now;
            putMessageAndPreview(std::move(*duplicate));
        }
        return false;
    }
    if (arriving.fromArchive) {
        // A conversation deleted here stays deleted when the server kept its archive.
        if (keptOutByDeletionMark(candidate))
            return false;
        // Neither preview nor activity and unread count are touched here: history read from the
        // archive is not counted as unread.
        putMessageKeepingRow(candidate);
        return true;
    }
    putMessageAndPreview(candidate);
    // Comes after the put, because it reads the conversation afresh and so keeps the preview just
    // written. It also creates the conversation when the message has no text and refreshPreview
    // made none.
    applySessionActivity(candidate.chatJid, candidate.timestamp, arriving.unreadDelta);
    return false;
}

// The JID is copied first, since `message` is moved away before the preview needs it.
void ChatStore::putMessageAndPreview(ChatMessage message) {
    const QString chatJid = message.chatJid;
    putMessageKeepingRow(std::move(message));
    refreshPreview(chatJid);
}

// Looks up the row by localId and takes over its id, so REPLACE hits the stored message. A record
// without an id whose localId is stored as row 12 is written to row 12; an unknown localId leaves
// the id as given.
void ChatStore::putMessageKeepingRow(ChatMessage message) {
    auto &idLookup = db_->statement(kMessageIdByLocalId);
    idLookup.bind(1, message.localId);
    if (auto storedId = first(idLookup, [](const SqliteStatement &row) { return row.integer(0); }))
        message.id = *storedId;
    putMessage(message);
}

// Rebuilds the preview from the newest visible message, not from the one just stored, which may be
// older or retracted. If no visible message is left, an existing conversation gets an empty
// preview. The row is written only when something differs.
void ChatStore::refreshPreview(const QString &chatJid) {
    const std::optional<ChatMessage> latest = newestVisibleMessage(chatJid);
    if (auto session = this->session(chatJid)) {
        bool changed = false;
        const QString preview = latest ? latest->body : QString();
        if (session->lastMessage != preview) {
            session->lastMessage = preview;
            changed = true;
        }
        const bool fromMe = latest && latest->isOutgoing;
        if (session->lastMessageFromMe != fromMe) {
            session->lastMessageFromMe = fromMe;
            changed = true;
        }
        // Activity only moves forward: an archived older message keeps the place.
        if (latest && latest->timestamp > session->lastActivityAt) {
            session->lastActivityAt = latest->timestamp;
            changed = true;
        }
        if (changed)
            putSession(*session);
    } else if (latest && !latest->body.isEmpty()) {
        ChatSession created;
        created.remoteJid = chatJid;
        created.displayName = localpart(chatJid);
        created.lastActivityAt = latest->timestamp;
        created.lastMessage = latest->body;
        created.lastMessageFromMe = latest->isOutgoing;
        putSession(created);
    }
}

// Looks up the id before opening a transaction, so an unknown localId costs one read and no write.
void ChatStore::deleteMessage(const QString &localId) {
    auto &idLookup = db_->statement(kMessageIdByLocalId);
    idLookup.bind(1, localId);
    const auto id = first(idLookup, [](const SqliteStatement &row) { return row.integer(0); });
    if (!id)
        return;
    write([&] {
        // Read before the row is deleted, as the conversation to notify is known only from the row
        // itself.
        const auto chatJid = chatOfMessage(*id);
        auto &statement = db_->statement(kDeleteMessage);
        StatementUse use(statement);
        statement.bind(1, *id);
        statement.run();
        if (db_->changes() > 0 && chatJid)
            changed_.noteMessageOf(*chatJid, *id);
    });
}

// --- keys ---

std::optional<PeerKey> ChatStore::peerKey(const QString &jid) {
    auto &statement = db_->statement(kPeerKeyByJid);
    statement.bind(1, jid);
    return first(statement, rows::readPeerKey);
}

QList<PeerKey> ChatStore::allPeerKeys() { return collect(db_->statement(kAllPeerKeys), rows::readPeerKey); }

void ChatStore::savePeerKey(PeerKey key) {
    write([&] {
        // Taking over the stored id makes the put replace the peer's key, so a JID keeps one row.
        // saveMyKey works the same way.
        if (auto stored = peerKey(key.jid))
            key.id = stored->id;
        auto &statement = db_->statement(kPutPeerKey);
        StatementUse use(statement);
        rows::bindPeerKey(statement, key);
        statement.run();
        changed_.note(ChatCollection::PeerKeys);
    });
}

std::optional<MyKey> ChatStore::myKey(const QString &jid) {
    auto &statement = db_->statement(kMyKeyByJid);
    statement.bind(1, jid);
    return first(statement, rows::readMyKey);
}

void ChatStore::saveMyKey(MyKey key) {
    write([&] {
        if (auto stored = myKey(key.jid))
            key.id = stored->id;
        auto &statement = db_->statement(kPutMyKey);
        StatementUse use(statement);
        rows::bindMyKey(statement, key);
        statement.run();
        changed_.note(ChatCollection::MyKeys);
    });
}

void ChatStore::clearRecoveryCode(qint64 id, const QString &code) {
    write([&] {
        auto &statement = db_->statement(kClearRecoveryCode);
        StatementUse use(statement);
        statement.bind(1, id);
        statement.bind(2, code);
        statement.run();
        // When the condition matched no row nothing has changed, and watches of the own keys are
        // left alone.
        if (db_->changes() > 0)
            changed_.note(ChatCollection::MyKeys);
    });
}

} // namespace ostrel
