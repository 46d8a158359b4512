#include "data/local/chat_store_schema.h"

#include "data/local/sqlite_database.h"

#include <QString>

#include <array>

namespace ostrel {
namespace {

struct Migration {
    int version;
    const char *sql;
};

// Never edit a migration that has shipped: add a new one.
constexpr std::array kMigrations{
    // 1: the four collections. Required texts are NOT NULL with "" as the
    // stored default; optional ones are nullable. The conversation key and the
    // key owners are unique, and a put with a taken value replaces the holder.
    Migration{1, R"sql(
CREATE TABLE ChatSession (
    id INTEGER PRIMARY KEY,
    remoteJid TEXT NOT NULL DEFAULT '' UNIQUE ON CONFLICT REPLACE,
    displayName TEXT,
    avatarUrl TEXT,
    lastActivityAt INTEGER NOT NULL DEFAULT 0,
    isOnline INTEGER NOT NULL DEFAULT 0,
    chatState TEXT,
    mood TEXT,
    moodText TEXT,
    standardId TEXT,
    show TEXT,
    statusText TEXT,
    xstatusId TEXT,
    xstatusBirthday INTEGER NOT NULL DEFAULT 0,
    xstatusDesc TEXT,
    unreadCount INTEGER NOT NULL DEFAULT 0,
    isMuted INTEGER NOT NULL DEFAULT 0,
    isPinned INTEGER NOT NULL DEFAULT 0,
    lastMessage TEXT,
    lastMessageFromMe INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ChatSession_lastActivityAt ON ChatSession (lastActivityAt);

CREATE TABLE ChatMessage (
    id INTEGER PRIMARY KEY,
    chatJid TEXT NOT NULL DEFAULT '',
    localId TEXT NOT NULL DEFAULT '',
    stanzaId TEXT,
    fromJid TEXT NOT NULL DEFAULT '',
    toJid TEXT NOT NULL DEFAULT '',
    body TEXT NOT NULL DEFAULT '',
    timestamp INTEGER NOT NULL DEFAULT 0,
    serverTimestamp INTEGER,
    isRead INTEGER NOT NULL DEFAULT 0,
    isOutgoing INTEGER NOT NULL DEFAULT 0,
    deliveryStatus INTEGER NOT NULL DEFAULT 0,
    attachmentUrl TEXT,
    attachmentMime TEXT,
    replyToLocalId TEXT,
    replyToStanzaId TEXT,
    isEdited INTEGER NOT NULL DEFAULT 0,
    isRetracted INTEGER NOT NULL DEFAULT 0,
    editedAt INTEGER
);
CREATE INDEX ChatMessage_chatJid ON ChatMessage (chatJid);
CREATE INDEX ChatMessage_localId ON ChatMessage (localId);

CREATE TABLE PeerKey (
    id INTEGER PRIMARY KEY,
    jid TEXT NOT NULL DEFAULT '' UNIQUE ON CONFLICT REPLACE,
    publicKey TEXT,
    lastFetchedAt INTEGER
);

CREATE TABLE MyKey (
    id INTEGER PRIMARY KEY,
    jid TEXT NOT NULL DEFAULT '' UNIQUE ON CONFLICT REPLACE,
    publicKey TEXT,
    privateKeyEncrypted TEXT,
    recoveryCode TEXT,
    fingerprint TEXT
);
)sql"},
    // 2: a conversation's page of messages is read newest first, and receipts
    // and archive results find messages by the server's id: index both, so
    // neither sorts or scans the whole history. The (chatJid, timestamp)
    // index serves every chatJid lookup the old one did.
    Migration{2, R"sql(
CREATE INDEX ChatMessage_chatJid_timestamp ON ChatMessage (chatJid, timestamp);
DROP INDEX ChatMessage_chatJid;
CREATE INDEX ChatMessage_stanzaId ON ChatMessage (stanzaId);
)sql"},
    // 3: when each conversation was last deleted here. Some servers keep the
    // archive of a deleted conversation, and the next full sync would bring
    // it back: archived messages from before the mark are not stored again.
    Migration{3, R"sql(
CREATE TABLE ChatDeletionMark (
    remoteJid TEXT PRIMARY KEY NOT NULL,
    deletedAt INTEGER NOT NULL
);
)sql"},
};

} // namespace

int ChatStoreSchema::currentVersion() { return kMigrations.back().version; }

int ChatStoreSchema::versionOf(SqliteDatabase &db) {
    // Reading the schema is the first touch of the file: a file that is not a
    // database fails here, before anything is written to it.
    auto &schema = db.statement("SELECT count(*) FROM sqlite_master");
    schema.step();
    schema.reset();
    auto &version = db.statement("PRAGMA user_version");
    version.step();
    const int found = int(version.integer(0));
    version.reset();
    return found;
}

void ChatStoreSchema::requireKnown(SqliteDatabase &db, int version) {
    if (version > currentVersion())
        db.fail(QStringLiteral("the store is at schema version %1, newer than this version of the app knows (%2); "
                               "it is left untouched")
                    .arg(version)
                    .arg(currentVersion()));
}

void ChatStoreSchema::upgrade(SqliteDatabase &db, int targetVersion) {
    const int found = versionOf(db);
    requireKnown(db, found);
    for (const Migration &migration : kMigrations) {
        if (migration.version <= found || migration.version > targetVersion)
            continue;
        SqliteWriteTransaction transaction(db);
        db.execute(migration.sql);
        // user_version changes inside the transaction, so a failed migration
        // leaves both the layout and the version as they were.
        db.execute(QStringLiteral("PRAGMA user_version = %1").arg(migration.version).toUtf8().constData());
        transaction.commit();
    }
}

} // namespace ostrel
