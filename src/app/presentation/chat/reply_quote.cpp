/*
 * Finds the message a reply quotes by a linear search of the loaded messages and returns a copy,
 * so the result stays valid when the list changes.
 */
#include "presentation/chat/reply_quote.h"

#include <algorithm>

namespace ostrel {

std::optional<ChatMessage> quotedMessage(const ChatMessage &reply, const QList<ChatMessage> &loaded) {
    const std::optional<QString> id = reply.replyToStanzaId ? reply.replyToStanzaId : reply.replyToLocalId;
    if (!id)
        return std::nullopt;
    const auto found = std::find_if(loaded.cbegin(), loaded.cend(), [&](const ChatMessage &message) {
        return message.stanzaId == *id || message.localId == *id;
    });
    if (found == loaded.cend() || found->isRetracted)
        return std::nullopt;
    return *found;
}

} // namespace ostrel
