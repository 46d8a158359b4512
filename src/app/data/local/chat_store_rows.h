#pragma once

#include "domain/chat_message.h"
#include "domain/chat_session.h"
#include "data/local/my_key.h"
#include "data/local/peer_key.h"
#include "data/local/sqlite_statement.h"

// Column lists of the four tables in record order, and the mapping between a
// record and a row. Select statements list the columns in this order; put
// statements bind them from position 1 (an unsaved id binds NULL, so SQLite
// assigns the next free one).
namespace ostrel::rows {

#define OSTREL_SESSION_COLUMNS                                                                                   \
    "id, remoteJid, displayName, avatarUrl, lastActivityAt, isOnline, chatState, mood, moodText, standardId, "  \
    "show, statusText, xstatusId, xstatusBirthday, xstatusDesc, unreadCount, isMuted, isPinned, lastMessage, " \
    "lastMessageFromMe"
#define OSTREL_SESSION_PLACEHOLDERS "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?"

#define OSTREL_MESSAGE_COLUMNS                                                                                  \
    "id, chatJid, localId, stanzaId, fromJid, toJid, body, timestamp, serverTimestamp, isRead, isOutgoing, "   \
    "deliveryStatus, attachmentUrl, attachmentMime, replyToLocalId, replyToStanzaId, isEdited, isRetracted, " \
    "editedAt"
#define OSTREL_MESSAGE_PLACEHOLDERS "?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?"

#define OSTREL_PEER_KEY_COLUMNS "id, jid, publicKey, lastFetchedAt"
#define OSTREL_PEER_KEY_PLACEHOLDERS "?,?,?,?"

#define OSTREL_MY_KEY_COLUMNS "id, jid, publicKey, privateKeyEncrypted, recoveryCode, fingerprint"
#define OSTREL_MY_KEY_PLACEHOLDERS "?,?,?,?,?,?"

ChatSession readSession(const SqliteStatement &row);
void bindSession(SqliteStatement &statement, const ChatSession &session);

ChatMessage readMessage(const SqliteStatement &row);
void bindMessage(SqliteStatement &statement, const ChatMessage &message);

PeerKey readPeerKey(const SqliteStatement &row);
void bindPeerKey(SqliteStatement &statement, const PeerKey &key);

MyKey readMyKey(const SqliteStatement &row);
void bindMyKey(SqliteStatement &statement, const MyKey &key);

} // namespace ostrel::rows
