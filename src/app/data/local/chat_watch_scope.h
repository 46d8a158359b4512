#pragma once

#include "data/local/chat_change.h"

#include <QString>

#include <optional>

namespace ostrel {

// Which commits a watch re-reads after: any change to its collections, or
// only changes to one conversation's messages.
struct ChatWatchScope {
    ChatCollection collections = ChatCollection::None;
    std::optional<QString> messagesOf;

    bool isTouchedBy(const ChatChange &change) const {
        if (messagesOf)
            return change.changesMessagesOf(*messagesOf);
        return touches(collections, change.collections);
    }
};

} // namespace ostrel
