#pragma once

#include <QString>

namespace ostrel {

// The connection status shown to the user.
enum class ConnectionStatus {
    disconnected,
    connecting,
    connected,
};

// "ConnectionStatus." followed by the value's name.
QString toString(ConnectionStatus status);

} // namespace ostrel
