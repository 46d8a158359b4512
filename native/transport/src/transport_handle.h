#pragma once

#include "connection_settings.h"
#include "poll_queue.h"
#include "websocket_client.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace vexal_transport {

// What a handle of the C interface points to: one connection, its poll queue
// and the texts handed out through out-parameters.
class TransportHandle {
public:
    explicit TransportHandle(ConnectionSettings settings);

    int connect();
    int send(const std::uint8_t *data, std::uint32_t length);
    void disconnect();
    // Ends a connect in progress on another thread and waits until no other
    // call is running on this handle; the handle may then be deleted.
    void shutdown();

    PollQueue &events() { return events_; }

    // Valid until the next call of the same function on this handle.
    const std::string &resolvedHost();
    const std::string &lastError();

    // Counts a call running on the handle, so shutdown can wait for it.
    class CallScope {
    public:
        explicit CallScope(TransportHandle &handle);
        ~CallScope();
        CallScope(const CallScope &) = delete;
        CallScope &operator=(const CallScope &) = delete;

    private:
        TransportHandle &handle_;
    };

private:
    void setLastError(std::string text);

    std::mutex mutex_;
    std::condition_variable callsEnded_;
    int runningCalls_ = 0;
    std::string lastError_;
    std::string resolvedHost_;
    std::string lastErrorOut_;
    std::string resolvedHostOut_;

    PollQueue events_;
    // Last member: its thread reports into the members above, so it goes first.
    WebSocketClient client_;
};

} // namespace vexal_transport
