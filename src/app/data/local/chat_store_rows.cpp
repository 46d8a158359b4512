/*
 * Translates between rows of SQLite statements and the session, message and key records, one read
 * and one bind function per record. Fields are matched by position alone, so each pair must agree
 * with the other and with the column order of the SQL that uses it. SQLite counts result columns
 * from 0 but parameters from 1, so a field read from column n is bound to parameter n + 1. Nothing
 * here prepares, steps or resets a statement; that is left to the caller.
 */
#include "data/local/chat_store_rows.h"

namespace ostrel::rows {
namespace {

// Fills parameter 1, which takes the id in all four bind functions, so their SQL must put the id
// first.
void bindId(SqliteStatement &statement, qint64 id) {
    // A record not stored yet goes in as null instead of the marker value. SQLite picks a fresh id
    // when null is inserted into an INTEGER PRIMARY KEY column, whereas the marker would be stored
    // as a real id.
    if (id == kUnsavedRecordId)
        statement.bindNull(1);
    else
        statement.bind(1, id);
}

} // namespace

// Expects 20 columns, with the row already stepped to. A new field needs its column in the SQL and
// the same place in bindSession.
ChatSession readSession(const SqliteStatement &row) {
    ChatSession s;
    s.id = row.integer(0);
    s.remoteJid = row.text(1);
    s.displayName = row.optionalText(2);
    s.avatarUrl = row.optionalText(3);
    s.lastActivityAt = row.integer(4);
    s.isOnline = row.boolean(5);
    s.chatState = row.optionalText(6);
    s.mood = row.optionalText(7);
    s.moodText = row.optionalText(8);
    s.standardId = row.optionalText(9);
    s.show = row.optionalText(10);
    s.statusText = row.optionalText(11);
    s.xstatusId = row.optionalText(12);
    s.xstatusBirthday = row.boolean(13);
    s.xstatusDesc = row.optionalText(14);
    s.unreadCount = row.integer(15);
    s.isMuted = row.boolean(16);
    s.isPinned = row.boolean(17);
    s.lastMessage = row.optionalText(18);
    s.lastMessageFromMe = row.boolean(19);
    return s;
}

// Sets all 20 parameters, so values left from an earlier use of the statement are replaced. For
// example, unreadCount, read from column 15, goes to parameter 16.
void bindSession(SqliteStatement &statement, const ChatSession &s) {
    bindId(statement, s.id);
    statement.bind(2, s.remoteJid);
    statement.bind(3, s.displayName);
    statement.bind(4, s.avatarUrl);
    statement.bind(5, s.lastActivityAt);
    statement.bind(6, s.isOnline);
    statement.bind(7, s.chatState);
    statement.bind(8, s.mood);
    statement.bind(9, s.moodText);
    statement.bind(10, s.standardId);
    statement.bind(11, s.show);
    statement.bind(12, s.statusText);
    statement.bind(13, s.xstatusId);
    statement.bind(14, s.xstatusBirthday);
    statement.bind(15, s.xstatusDesc);
    statement.bind(16, s.unreadCount);
    statement.bind(17, s.isMuted);
    statement.bind(18, s.isPinned);
    statement.bind(19, s.lastMessage);
    statement.bind(20, s.lastMessageFromMe);
}

ChatMessage readMessage(const SqliteStatement &row) {
    ChatMessage m;
    m.id = row.integer(0);
    m.chatJid = row.text(1);
    m.localId = row.text(2);
    m.stanzaId = row.optionalText(3);
    m.fromJid = row.text(4);
    m.toJid = row.text(5);
    m.body = row.text(6);
    m.timestamp = row.integer(7);
    // Stays optional so that a message without a server time is distinct from one stamped 0.
    m.serverTimestamp = row.optionalInteger(8);
    m.isRead = row.boolean(9);
    m.isOutgoing = row.boolean(10);
    m.deliveryStatus = row.integer(11);
    m.attachmentUrl = row.optionalText(12);
    m.attachmentMime = row.optionalText(13);
    m.replyToLocalId = row.optionalText(14);
    m.replyToStanzaId = row.optionalText(15);
    m.isEdited = row.boolean(16);
    m.isRetracted = row.boolean(17);
    m.editedAt = row.optionalInteger(18);
    return m;
}

// Writes the whole record, absent optionals included, so a caller changing one field must start
// from the full stored message.
void bindMessage(SqliteStatement &statement, const ChatMessage &m) {
    bindId(statement, m.id);
    statement.bind(2, m.chatJid);
    statement.bind(3, m.localId);
    statement.bind(4, m.stanzaId);
    statement.bind(5, m.fromJid);
    statement.bind(6, m.toJid);
    statement.bind(7, m.body);
    statement.bind(8, m.timestamp);
    statement.bind(9, m.serverTimestamp);
    statement.bind(10, m.isRead);
    statement.bind(11, m.isOutgoing);
    statement.bind(12, m.deliveryStatus);
    statement.bind(13, m.attachmentUrl);
    statement.bind(14, m.attachmentMime);
    statement.bind(15, m.replyToLocalId);
    statement.bind(16, m.replyToStanzaId);
    statement.bind(17, m.isEdited);
    statement.bind(18, m.isRetracted);
    statement.bind(19, m.editedAt);
}

PeerKey readPeerKey(const SqliteStatement &row) {
    PeerKey k;
    k.id = row.integer(0);
    k.jid = row.text(1);
    k.publicKey = row.optionalText(2);
    k.lastFetchedAt = row.optionalInteger(3);
    return k;
}

void bindPeerKey(SqliteStatement &statement, const PeerKey &k) {
    bindId(statement, k.id);
    statement.bind(2, k.jid);
    statement.bind(3, k.publicKey);
    statement.bind(4, k.lastFetchedAt);
}

MyKey readMyKey(const SqliteStatement &row) {
    MyKey k;
    k.id = row.integer(0);
    k.jid = row.text(1);
    k.publicKey = row.optionalText(2);
    k.privateKeyEncrypted = row.optionalText(3);
    k.recoveryCode = row.optionalText(4);
    k.fingerprint = row.optionalText(5);
    return k;
}

// Binds recoveryCode exactly as the record holds it; a caller that wants it kept out must clear it
// beforehand.
void bindMyKey(SqliteStatement &statement, const MyKey &k) {
    bindId(statement, k.id);
    statement.bind(2, k.jid);
    statement.bind(3, k.publicKey);
    statement.bind(4, k.privateKeyEncrypted);
    statement.bind(5, k.recoveryCode);
    statement.bind(6, k.fingerprint);
}

} // namespace ostrel::rows
