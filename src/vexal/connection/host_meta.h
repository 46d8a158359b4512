#pragma once

#include "vexal/connection/web_socket_endpoint.h"

#include <QByteArray>

#include <optional>

namespace vexal {

// What a server publishes at /.well-known/host-meta (XEP-0156) that this
// client uses: the XMPP WebSocket endpoint. The document comes from outside,
// so only a "wss://" link counts; BOSH and other links are passed over.
struct HostMeta {
    // The first acceptable link of relation "urn:xmpp:alt-connections:websocket".
    std::optional<WebSocketEndpoint> webSocket;

    // The JSON form (host-meta.json): {"links": [{"rel": ..., "href": ...}]}.
    // A malformed document names nothing.
    static HostMeta fromJson(const QByteArray &document);
    // The XRD form (host-meta): Link elements of the XRD root. A malformed
    // document names nothing.
    static HostMeta fromXml(const QByteArray &document);

    bool operator==(const HostMeta &) const = default;
};

} // namespace vexal
