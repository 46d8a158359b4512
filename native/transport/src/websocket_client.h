#pragma once

#include "connection_settings.h"

#include <functional>
#include <memory>
#include <string>

namespace vexal_transport {

// XMPP over WebSocket over TLS on a thread of its own. Every member may be
// called from any thread; the network work always runs on the client's thread.
class WebSocketClient {
public:
    struct ConnectResult {
        int code = 0; // VEXAL_TRANSPORT_OK or VEXAL_TRANSPORT_ERROR_*
        std::string message;
        std::string connectedName;
    };

    // Called on the client's thread after the connection is open.
    struct Listener {
        std::function<void(std::string text)> frame;
        // The open connection ended without being asked to: a remote close
        // (state disconnected) or a failure (state connectionFailure).
        std::function<void(int errorCode, std::string message, int state)> lost;
    };

    WebSocketClient(ConnectionSettings settings, Listener listener);
    // Drops the connection without a closing handshake and joins the thread.
    ~WebSocketClient();

    WebSocketClient(const WebSocketClient &) = delete;
    WebSocketClient &operator=(const WebSocketClient &) = delete;

    // Blocks until the WebSocket is open or the attempt failed. Returns at
    // once with OK when already open.
    ConnectResult connect();
    // Queues one text frame; an error code when not open.
    int send(std::string text);
    // What send would return, without sending anything.
    int sendNothing() const;
    // Closes with a closing handshake, bounded by the step time limit; ends a
    // connection attempt in progress. Idempotent.
    void disconnect();
    // Drops any connection at once and makes every later connect fail; does
    // not wait. Used before the owner goes away.
    void shutdown();

private:
    class Session;
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

} // namespace vexal_transport
