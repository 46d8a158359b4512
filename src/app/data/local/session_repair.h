#pragma once

#include "domain/chat_session.h"

#include <QList>

namespace ostrel {

// Decisions of the start-up repairs of the conversation list, kept apart from
// the store so they can be checked on plain records.
namespace session_repair {

// A conversation key that cannot be a peer's bare JID: no "@", or a resource.
bool isInvalidKey(const QString &remoteJid);

// A full JID that slipped in as a conversation key (the account's own bare JID
// is never one).
bool isStrayFullJid(const QString &remoteJid, const QString &ownBareJid);

struct Merge {
    ChatSession survivor;
    QList<qint64> removedIds;
};

// Folds conversations stored for one JID into the most recently active one:
// unread counts add up (kept within 0..9999), a missing display name is taken
// from the others, and it is online if any of them is.
Merge mergeDuplicates(QList<ChatSession> group);

// count + delta, kept within 0..ChatSession::kMaxUnreadCount.
qint64 clampedUnread(qint64 count, qint64 delta);

} // namespace session_repair
} // namespace ostrel
