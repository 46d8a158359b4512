/*
 * Works on plain records and keys: two tests classify conversation keys, and the merge sorts
 * duplicates, keeps the first and folds the rest into it, adding unread counts through the clamped
 * sum.
 */
#include "data/local/session_repair.h"

#include <algorithm>
#include <limits>

namespace ostrel::session_repair {

bool isInvalidKey(const QString &remoteJid) {
    return !remoteJid.contains(QLatin1Char('@')) || remoteJid.contains(QLatin1Char('/'));
}

bool isStrayFullJid(const QString &remoteJid, const QString &ownBareJid) {
    return remoteJid != ownBareJid && remoteJid.contains(QLatin1Char('/'));
}

// A sum that overflows 64 bits saturates first, then the range applies: with a maximum of 9999,
// 9990 + 20 gives 9999 and 3 + -5 gives 0.
qint64 clampedUnread(qint64 count, qint64 delta) {
    qint64 sum = 0;
    if (__builtin_add_overflow(count, delta, &sum))
        sum = delta > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return std::clamp<qint64>(sum, 0, ChatSession::kMaxUnreadCount);
}

// The group must hold at least one record, since the first is taken without a check.
Merge mergeDuplicates(QList<ChatSession> group) {
    // Most recent activity first; among equals the older record survives.
    std::stable_sort(group.begin(), group.end(), [](const ChatSession &a, const ChatSession &b) {
        if (a.lastActivityAt != b.lastActivityAt)
            return a.lastActivityAt > b.lastActivityAt;
        return a.id < b.id;
    });
    Merge merge{group.front(), {}};
    ChatSession &survivor = merge.survivor;
    qint64 unread = survivor.unreadCount;
    for (qsizetype i = 1; i < group.size(); ++i) {
        const ChatSession &other = group.at(i);
        // A running total: every duplicate's unread messages count.
        unread = clampedUnread(unread, other.unreadCount);
        // The others are visited in activity order, so the most recently active one with a name
        // supplies it.
        if (!survivor.displayName && other.displayName)
            survivor.displayName = other.displayName;
        survivor.isOnline = survivor.isOnline || other.isOnline;
        merge.removedIds.append(other.id);
    }
    // Adding zero brings the count into range even for a group of one, which skips the loop.
    survivor.unreadCount = clampedUnread(unread, 0);
    return merge;
}

} // namespace ostrel::session_repair
