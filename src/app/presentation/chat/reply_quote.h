#pragma once

#include "domain/chat_message.h"

#include <QList>

#include <optional>

namespace ostrel {

// The message a reply quotes: the first loaded message (retracted ones
// included) whose stanza id or local id is the one the reply refers to (its
// stanza id, else its local id). None when the reply refers to nothing, the
// message is not loaded, or it was retracted — then no quote is drawn.
std::optional<ChatMessage> quotedMessage(const ChatMessage &reply, const QList<ChatMessage> &loaded);

} // namespace ostrel
