/*
 * Maps each connection status to fixed text.
 */
#include "domain/connection_status.h"

namespace ostrel {

QString toString(ConnectionStatus status) {
    switch (status) {
    case ConnectionStatus::disconnected: return QStringLiteral("ConnectionStatus.disconnected");
    case ConnectionStatus::connecting: return QStringLiteral("ConnectionStatus.connecting");
    case ConnectionStatus::connected: return QStringLiteral("ConnectionStatus.connected");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("ConnectionStatus.unknown");
}

} // namespace ostrel
