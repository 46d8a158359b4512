#pragma once

#include "vexal/connection/native_link.h"

#include <QString>

#include <functional>
#include <memory>

namespace vexal {

// How a client reaches its server. Every connection attempt goes through the
// native transport, which does DNS, TLS and WebSocket.
struct ConnectionConfiguration {
    QString host;
    int port = 443;
    int timeValue = 2000;
    // The owner binds its event queue into the factory.
    std::function<std::shared_ptr<NativeLink>(const NativeLinkSettings &)> createNativeTransport;
    bool disableStartTLS = false;
    bool useTLS = true;
    QString webSocketPath = QStringLiteral("/xmpp-websocket");

    // Compares the settings; the factory is a function and has no value to compare.
    bool operator==(const ConnectionConfiguration &other) const {
        return host == other.host && port == other.port && timeValue == other.timeValue
            && disableStartTLS == other.disableStartTLS && useTLS == other.useTLS
            && webSocketPath == other.webSocketPath;
    }
};

} // namespace vexal
