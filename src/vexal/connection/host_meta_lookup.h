#pragma once

#include "vexal/connection/server_address.h"
#include "vexal/connection/web_socket_endpoint.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace vexal {

// The XMPP WebSocket endpoint a server names in its host-meta (XEP-0156):
// https://HOST[:PORT]/.well-known/host-meta.json, then the XML host-meta.
// HTTPS only, the certificate checked against the system's authorities (and
// the file SSL_CERT_FILE names, as the native transport does), redirects only
// to https, at most 64 KiB and 5 s a document. None when neither names a
// wss:// endpoint.
QCoro::Task<std::optional<WebSocketEndpoint>> lookUpWebSocketEndpoint(ServerAddress server);

} // namespace vexal
