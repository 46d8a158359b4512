#pragma once

#include "vexal/connection/native_link.h"
#include "vexal/connection/server_address.h"
#include "vexal/connection/web_socket_endpoint.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <functional>
#include <memory>
#include <optional>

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
    // Asked once per attempt when the server refuses the WebSocket upgrade at
    // host:port/webSocketPath: another endpoint to try once (the host-meta
    // lookup); unset, a refusal ends the attempt.
    std::function<QCoro::Task<std::optional<WebSocketEndpoint>>(ServerAddress server)> findWebSocketEndpoint;

    // Compares the settings; the factory and the lookup are functions and have no value to compare.
    bool operator==(const ConnectionConfiguration &other) const {
        return host == other.host && port == other.port && timeValue == other.timeValue
            && disableStartTLS == other.disableStartTLS && useTLS == other.useTLS
            && webSocketPath == other.webSocketPath;
    }
};

} // namespace vexal
