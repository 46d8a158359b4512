#pragma once

#include <QString>

namespace vexal {

// Where one client connection stands, as reported by the connection and the
// native transport.
enum class TransportState { connecting, connected, tlsSuccess, disconnected, connectionFailure, reconnecting, killed };

// The state a native state code stands for; unknown codes count as disconnected.
TransportState transportStateFromNativeCode(int code) noexcept;

// "TransportState." followed by the state's name.
QString toString(TransportState state);

} // namespace vexal
