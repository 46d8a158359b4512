#pragma once

#include <QString>

namespace ostrel {

// The kind of an XmppEvent. connected, disconnected, reconnecting, authFailed
// and keyBackupRequired travel on the service's "state" stream, the others on
// its "events" stream.
enum class XmppEventType {
    connected,
    disconnected,
    reconnecting,
    authFailed,
    message,
    edited,
    retracted,
    presence,
    chatState,
    delivered,
    displayed,
    subscriptionGranted,
    conversationDeleted,
    keyBackupRequired,
};

// "XmppEventType." followed by the value's name.
QString toString(XmppEventType type);

} // namespace ostrel
