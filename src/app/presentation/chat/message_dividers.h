#pragma once

#include "domain/chat_message.h"

#include <QList>

#include <optional>

namespace ostrel {

// Placement of the dividers between message rows. Rows are given newest
// first, as the list draws them from the bottom up.

// Whether row `row` starts a day: it is the oldest row, or its local day
// differs from that of the row above it (the next older one).
bool startsNewDay(const QList<ChatMessage> &newestFirst, qsizetype row);

// The row that gets the "New messages" divider for `unreadCount` unread
// messages: the unreadCount-th incoming message counted from the newest, or
// the oldest incoming one when there are fewer; none for no unread messages
// or no incoming message.
std::optional<qsizetype> newMessagesRow(const QList<ChatMessage> &newestFirst, int unreadCount);

} // namespace ostrel
