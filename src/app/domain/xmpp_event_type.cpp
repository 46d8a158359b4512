#include "domain/xmpp_event_type.h"

namespace ostrel {

QString toString(XmppEventType type) {
    const auto named = [](const char *name) { return QStringLiteral("XmppEventType.") + QLatin1String(name); };
    switch (type) {
    case XmppEventType::connected: return named("connected");
    case XmppEventType::disconnected: return named("disconnected");
    case XmppEventType::reconnecting: return named("reconnecting");
    case XmppEventType::authFailed: return named("authFailed");
    case XmppEventType::message: return named("message");
    case XmppEventType::edited: return named("edited");
    case XmppEventType::retracted: return named("retracted");
    case XmppEventType::presence: return named("presence");
    case XmppEventType::chatState: return named("chatState");
    case XmppEventType::delivered: return named("delivered");
    case XmppEventType::displayed: return named("displayed");
    case XmppEventType::subscriptionGranted: return named("subscriptionGranted");
    case XmppEventType::conversationDeleted: return named("conversationDeleted");
    case XmppEventType::keyBackupRequired: return named("keyBackupRequired");
    }
    return named("unknown");
}

} // namespace ostrel
