#pragma once

#include "vexal/connection/connection_configuration.h"
#include "vexal/connection/transport_state.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace vexal {

// Owns the native connection of one client across attempts: creates and
// connects it, reports state changes, writes outgoing text and tears it down.
// It does no XML work.
class Connection {
public:
    using StateCallback = std::function<void(TransportState)>;
    using ConnectedCallback = std::function<QCoro::Task<void>()>;
    using ErrorCallback = std::function<void(std::exception_ptr)>;
    using ConsumeCallback = std::function<QCoro::Task<void>()>;

    Connection(ConnectionConfiguration configuration, StateCallback onState, ConnectedCallback onConnected,
               ErrorCallback onError);
    ~Connection();

    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // One connection attempt. Failures are logged, reported to the error
    // callback and end in connectionFailure; they do not escape, except an
    // error of the connected callback, which is raised again. When the server
    // refuses the WebSocket upgrade, the configuration's lookup is asked once
    // for another endpoint, which is connected to once and used by later
    // attempts until it is refused too.
    QCoro::Task<void> start();
    // Stops the native connection; reports `state` only when there was one.
    void abort(std::function<void()> callback = {}, TransportState state = TransportState::killed);
    void cancelConnectionAttempt();
    // Orderly disconnect: with `consume`, lets the owner drain its queue first.
    QCoro::Task<void> hangup(bool consume, ConsumeCallback consumeCallback);
    // TLS belongs to the native transport, so there is never a StartTLS step here.
    bool startTLS() const { return false; }
    void reset();
    void tearDownNative();
    void send(const QString &text);

    const QString &host() const noexcept { return host_; }
    int port() const noexcept { return port_; }
    const QString &serviceName() const noexcept { return serviceName_; }
    bool hasNative() const noexcept { return native_ != nullptr; }
    const ConnectionConfiguration &configuration() const noexcept { return configuration_; }

    // Text of an outgoing element as the debug log shows it: elements that
    // carry credentials show nothing, items of the secret-key node a marker
    // instead of their content, long ones are cut at 200 characters.
    static QString sendPreview(const QString &text);

private:
    QCoro::Task<void> onStart();
    void parseConnectionConfiguration();
    void dispose(const std::shared_ptr<NativeLink> &native) const;

    ConnectionConfiguration configuration_;
    StateCallback onState_;
    ConnectedCallback onConnected_;
    ErrorCallback onError_;
    TransportState eventWhenConnected_ = TransportState::connected;
    QString host_;
    int port_ = 443;
    QString serviceName_;
    std::shared_ptr<NativeLink> native_;
    // The link whose blocking connect runs on a worker right now: it is only
    // disconnected here, and released by the attempt once the worker is done.
    std::shared_ptr<NativeLink> connecting_;
    // The endpoint host-meta named, used until it is refused.
    std::optional<WebSocketEndpoint> alternative_;
    // Counts attempts and cancellations: an attempt that resumes after a
    // lookup goes on only while it is still the current one.
    quint64 attempt_ = 0;
    // Lets a resumed attempt tell that its connection is gone.
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace vexal
