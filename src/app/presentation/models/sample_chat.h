#pragma once

#include "domain/chat_event.h"
#include "domain/chat_state.h"

#include <QtGlobal>

namespace ostrel {

// A chat state with made-up conversations, and a stand-in for the chat
// controller that applies the views' events to it. Lets the screen gallery
// and the view tests show the shell without an account or a network.
class SampleChat {
public:
    // `now` in milliseconds since the epoch fixes the times shown.
    explicit SampleChat(qint64 now);

    const ChatState &state() const { return state_; }
    void apply(const ChatEvent &event);
    void closeChat();

private:
    ChatState state_;
};

} // namespace ostrel
