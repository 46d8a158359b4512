#pragma once

#include "domain/chat_session.h"

#include <QString>

namespace ostrel {

// How a peer's presence reads beside its name: the standard status while it
// is online, and the inline X-status (a picture with its title) wherever a
// conversation shows one.

// The standard status's title, "В сети" online without one, else "offline".
QString presenceText(const ChatSession &session);
// The standard status icon of the presence dot: the status's own while
// online ("online" when none is known), the offline icon otherwise.
QString presencePicture(const ChatSession &session);

struct XStatusInline {
    bool shown = false;
    QString picture;    // "" without a catalogue picture
    bool birthday = false;
    QString title;       // as shown
    QString description; // "" when none or the same as the title
    QString hoverText;
    bool operator==(const XStatusInline &) const = default;
};

// The inline X-status of a peer; `onlineOnly` hides the catalogue picture of
// a peer that is offline (the chat header's rule; a birthday still shows).
XStatusInline xStatusInlineOf(const ChatSession &session, bool onlineOnly);

} // namespace ostrel
