/*
 * Maps native transport codes to TransportState and states to their text. Both functions fall back
 * to disconnected for a value they do not know, so neither reports a failure.
 */
#include "vexal/connection/transport_state.h"

namespace vexal {

TransportState transportStateFromNativeCode(int code) noexcept {
    switch (code) {
    case 1:
        return TransportState::connecting;
    case 2:
        return TransportState::connected;
    case 3:
        return TransportState::tlsSuccess;
    case 5:
        return TransportState::connectionFailure;
    case 6:
        return TransportState::reconnecting;
    // Code 4 has no case of its own and lands here with the unknown codes. No code yields killed.
    default:
        return TransportState::disconnected;
    }
}

QString toString(TransportState state) {
    switch (state) {
    case TransportState::connecting:
        return QStringLiteral("TransportState.connecting");
    case TransportState::connected:
        return QStringLiteral("TransportState.connected");
    case TransportState::tlsSuccess:
        return QStringLiteral("TransportState.tlsSuccess");
    case TransportState::disconnected:
        return QStringLiteral("TransportState.disconnected");
    case TransportState::connectionFailure:
        return QStringLiteral("TransportState.connectionFailure");
    case TransportState::reconnecting:
        return QStringLiteral("TransportState.reconnecting");
    case TransportState::killed:
        return QStringLiteral("TransportState.killed");
    }
    // The switch has no default, which lets a compiler warn when a new enumerator lacks its text.
    return QStringLiteral("TransportState.disconnected");
}

} // namespace vexal
