#pragma once

#include <QString>

namespace ostrel {

// One notification about a received message: who it is from (`title`), its
// preview text, the chat it belongs to and the message's id.
struct LocalNotification {
    QString title;
    QString body;
    QString jid;
    QString id;

    bool operator==(const LocalNotification &) const = default;
};

} // namespace ostrel
