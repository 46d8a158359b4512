#pragma once

#include "domain/chat_message.h"

#include <QList>
#include <QtGlobal>

namespace ostrel {

// What changed in the watched window of a conversation's newest visible
// messages since the previous delivery. The first delivery, and one after a
// change too broad to name message by message, carry the whole window.
struct MessageWindowChange {
    // `upserted` is the whole window, newest first: it replaces what was held.
    bool replacesWindow = false;
    // Messages that entered the window or changed within it.
    QList<ChatMessage> upserted;
    // Record ids of messages that left it: deleted, retracted, moved to another
    // conversation or pushed out by newer ones.
    QList<qint64> removedIds;
    // Visible messages older than the window exist.
    bool hasOlder = false;

    // Nothing entered, changed or left.
    bool isEmpty() const { return !replacesWindow && upserted.isEmpty() && removedIds.isEmpty(); }

    // Brings `window` (newest first, as held after the previous deliveries)
    // up to date; it stays in the store's order: newest time first, and among
    // equal times the later stored first.
    void applyTo(QList<ChatMessage> &window) const;

    bool operator==(const MessageWindowChange &) const = default;
};

} // namespace ostrel
