#pragma once

#include "domain/chat_message.h"

#include <QtGlobal>

#include <compare>

namespace ostrel {

// Where a message stands in its conversation's order: by time, and among
// equal times by the order it was stored in. Greater is newer.
struct MessagePlace {
    qint64 timestamp = 0;
    qint64 id = 0;

    static MessagePlace of(const ChatMessage &message) { return {message.timestamp, message.id}; }

    auto operator<=>(const MessagePlace &) const = default;
};

} // namespace ostrel
