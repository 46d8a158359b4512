/*
 * Finds the rows that carry a day or "New messages" divider by walking the newest-first list
 * towards older messages.
 */
#include "presentation/chat/message_dividers.h"

#include "presentation/chat/day_label.h"

namespace ostrel {

bool startsNewDay(const QList<ChatMessage> &newestFirst, qsizetype row) {
    if (row < 0 || row >= newestFirst.size())
        return false;
    // Also keeps the row + 1 below within the list.
    if (row == newestFirst.size() - 1)
        return true;
    return dayKey(newestFirst.at(row).timestamp) != dayKey(newestFirst.at(row + 1).timestamp);
}

std::optional<qsizetype> newMessagesRow(const QList<ChatMessage> &newestFirst, int unreadCount) {
    std::optional<qsizetype> position;
    if (unreadCount <= 0)
        return position;
    int incoming = 0;
    for (qsizetype row = 0; row < newestFirst.size(); ++row) {
        if (newestFirst.at(row).isOutgoing)
            continue;
        // Overwritten at each incoming message, so running out leaves the oldest: for incoming,
        // outgoing, incoming, a count of 2 or 5 gives row 2.
        position = row;
        if (++incoming == unreadCount)
            break;
    }
    return position;
}

} // namespace ostrel
