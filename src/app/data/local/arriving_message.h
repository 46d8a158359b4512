#pragma once

#include "domain/chat_message.h"

#include <QString>

#include <optional>

namespace ostrel {

// A received message on its way into the store: the record it becomes when
// the store holds nothing of it yet, and what the store needs to merge it
// with what it holds.
struct ArrivingMessage {
    ChatMessage message;
    // The sender's origin-id, which a message of ours already stored carries
    // as its localId.
    std::optional<QString> originId;
    bool fromArchive = false;
    // Added to the conversation's unread count when a live message is new.
    qint64 unreadDelta = 0;
};

} // namespace ostrel
