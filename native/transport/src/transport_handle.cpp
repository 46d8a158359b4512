/*
 * Ties one WebSocket connection to a poll queue and keeps the texts that callers read. Calls go
 * down to the client; frames and losses come back on its I/O thread and are queued. One mutex
 * guards the texts and the count of running calls, which shutdown waits on before the handle is
 * deleted.
 */
#include "transport_handle.h"

#include "vexal_transport.h"

#include <utility>

namespace vexal_transport {

TransportHandle::TransportHandle(ConnectionSettings settings)
    : client_(std::move(settings),
              WebSocketClient::Listener{
                  [this](std::string text) { events_.pushStanza(std::move(text)); },
                  [this](int code, std::string message, int state) {
                      setLastError(message);
                      events_.pushError(code, std::move(message));
                      // Queued after the error, so the poller learns the reason before the state
                      // changes.
                      events_.pushState(state);
                  }}) {}

int TransportHandle::connect() {
    auto result = client_.connect();
    // Locked only after the blocking connect has returned, as the I/O thread and other calls need
    // this mutex meanwhile.
    std::lock_guard lock(mutex_);
    if (result.code == VEXAL_TRANSPORT_OK)
        resolvedHost_ = std::move(result.connectedName);
    else
        lastError_ = std::move(result.message);
    return result.code;
}

int TransportHandle::send(const std::uint8_t *data, std::uint32_t length) {
    if (data == nullptr && length != 0) {
        setLastError("send was given no data");
        return VEXAL_TRANSPORT_ERROR_INVALID_ARGUMENT;
    }
    // An empty frame carries nothing; only whether it could have been sent matters.
    const int result = length == 0 ? client_.sendNothing()
                                   : client_.send(std::string(reinterpret_cast<const char *>(data), length));
    if (result != VEXAL_TRANSPORT_OK)
        setLastError("cannot send: not connected");
    return result;
}

void TransportHandle::disconnect() { client_.disconnect(); }

void TransportHandle::shutdown() {
    // Must come before the wait: it makes a blocked connect return, so the count can reach zero.
    client_.shutdown();
    std::unique_lock lock(mutex_);
    callsEnded_.wait(lock, [this] { return runningCalls_ == 0; });
}

const std::string &TransportHandle::resolvedHost() {
    std::lock_guard lock(mutex_);
    // Callers get a pointer into this copy, which a later connect cannot change.
    resolvedHostOut_ = resolvedHost_;
    return resolvedHostOut_;
}

const std::string &TransportHandle::lastError() {
    std::lock_guard lock(mutex_);
    lastErrorOut_ = lastError_;
    return lastErrorOut_;
}

void TransportHandle::setLastError(std::string text) {
    std::lock_guard lock(mutex_);
    lastError_ = std::move(text);
}

TransportHandle::CallScope::CallScope(TransportHandle &handle) : handle_(handle) {
    std::lock_guard lock(handle_.mutex_);
    ++handle_.runningCalls_;
}

TransportHandle::CallScope::~CallScope() {
    std::lock_guard lock(handle_.mutex_);
    // Notified under the lock, because the handle and this condition variable may be deleted once
    // shutdown sees zero.
    if (--handle_.runningCalls_ == 0)
        handle_.callsEnded_.notify_all();
}

} // namespace vexal_transport
