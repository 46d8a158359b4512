#pragma once

#include "vexal/connection/server_address.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace vexal {

// Where an XMPP WebSocket connection goes: a host and port, and the request
// target on them.
struct WebSocketEndpoint {
    ServerAddress address;
    QString path; // starts with "/"; may carry a query

    // A "wss://" URL with a host and nothing else in its authority (no user
    // name or password); none for any other URL, "ws://" included.
    static std::optional<WebSocketEndpoint> fromUrl(QStringView url);
    QString url() const { return address.webSocketUrl(path); }

    bool operator==(const WebSocketEndpoint &) const = default;
};

} // namespace vexal
