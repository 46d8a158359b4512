/*
 * Runs the connection attempts of one client. start() asks the configured factory for a link, runs
 * its blocking connect on a worker thread, then starts polling and lets onStart() report the state
 * and await the connected callback. The current link sits in native_, and teardown takes it out of
 * there before disposing it, so a second teardown finds nothing. When start() resumes from the
 * connect or from the host-meta lookup, it checks lifetime_ first and then native_ or attempt_ to
 * learn whether it is still wanted.
 */
#include "vexal/connection/connection.h"

#include "vexal/error_description.h"
#include "vexal/log/log.h"
#include "vexal/log/stanza_log_text.h"
#include "vexal/vexal_exception.h"
#include "vexal/vexal_internal_exception.h"

#include "vexal_transport.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace vexal {

namespace {

constexpr int kPreviewLength = 200;

// Looks only at the start of the text and wants a delimiter after the tag name: "<auth
// mechanism=..." and "<response>" match, "<authority>" does not.
bool carriesCredentials(const QString &text) {
    // SASL "auth" and "response" hold the password or values derived from it.
    for (const auto tag : {QStringView(u"<auth"), QStringView(u"<response")}) {
        // The size check keeps at(tag.size()) in range when the text is just the five characters
        // "<auth".
        if (text.startsWith(tag) && text.size() > tag.size()) {
            const QChar next = text.at(tag.size());
            if (next == u' ' || next == u'>' || next == u'/' || next == u'\t' || next == u'\n' || next == u'\r')
                return true;
        }
    }
    return false;
}

} // namespace

Connection::Connection(ConnectionConfiguration configuration, StateCallback onState, ConnectedCallback onConnected,
                       ErrorCallback onError)
    : configuration_(std::move(configuration)),
      onState_(std::move(onState)),
      onConnected_(std::move(onConnected)),
      onError_(std::move(onError)) {
    parseConnectionConfiguration();
}

// If a connect is still running on the worker, this only disconnects the link. start() later finds
// lifetime_ expired and destroys it.
Connection::~Connection() { dispose(std::exchange(native_, nullptr)); }

void Connection::parseConnectionConfiguration() {
    host_ = configuration_.host;
    port_ = configuration_.port;
}

// Accepts null, so callers can pass whatever they took out of native_. A link that is still in
// connecting_ is not destroyed, because the worker is inside its connect(); start() does that
// after connect() has returned.
void Connection::dispose(const std::shared_ptr<NativeLink> &native) const {
    if (!native)
        return;
    native->disconnect();
    if (native != connecting_)
        native->destroy();
}

QString Connection::sendPreview(const QString &text) {
    if (carriesCredentials(text))
        return {};
    // The log text is made from the whole element and cut afterwards, so the masking never works
    // on a truncated stanza. A log text of 250 characters comes out as 203: the first 200 and
    // "...".
    const QString logged = stanzaLogText(text);
    if (logged.size() > kPreviewLength)
        return logged.left(kPreviewLength) + QStringLiteral("...");
    return logged;
}

QCoro::Task<void> Connection::start() {
    // A link still up is ended like any other first, so every layer above
    // forgets its session before the new stream starts (a wake from sleep
    // reconnects while the old socket may still look alive).
    if (native_)
        abort({}, TransportState::disconnected);
    eventWhenConnected_ = TransportState::connected;
    host_ = configuration_.host;
    port_ = configuration_.port;
    serviceName_ = host_;
    // Taken after the abort above, which moves the counter too. With attempt_ at 4, the abort
    // makes it 5 and this attempt is 6; a later cancellation makes it 7, and 7 != 6 ends this
    // attempt after its lookup.
    const quint64 attempt = ++attempt_;
    // The endpoint host-meta named before, else the configured one.
    WebSocketEndpoint endpoint = alternative_.value_or(
        WebSocketEndpoint{ServerAddress(configuration_.host, static_cast<quint16>(configuration_.port)),
                          configuration_.webSocketPath});
    bool lookedUp = false;
    // The refused link is gone before host-meta is asked; its failure is still owed.
    bool failureOwed = false;
    // Declared outside the try block so that the handler can log the endpoint tried last.
    QString host = endpoint.address.host();
    int port = endpoint.address.port();
    try {
        if (onState_)
            onState_(TransportState::connecting);
        // A copy in the coroutine frame, which can still be tested when the Connection itself is
        // gone.
        const std::weak_ptr<int> alive = lifetime_;
        // Runs twice at most: only the host-meta branch continues the loop, and lookedUp closes
        // that branch after its first use.
        while (true) {
            host = host_ = endpoint.address.host();
            port = port_ = endpoint.address.port();
            Log::current().info(QStringLiteral("Connecting to %1:%2 (DNS in native)").arg(host).arg(port));
            dispose(std::exchange(native_, nullptr));

            NativeLinkSettings settings;
            settings.host = host;
            settings.port = static_cast<quint16>(port);
            settings.transportMode = 4;
            settings.timeValue = static_cast<quint32>(configuration_.timeValue);
            settings.serviceDomain = host;
            settings.webSocketPath = endpoint.path;
            auto native = configuration_.createNativeTransport ? configuration_.createNativeTransport(settings) : nullptr;
            if (!native)
                throw VexalInternalException(QStringLiteral("createNativeTransport returned null"));
            // Both are set before the worker starts. A teardown during the wait finds the link in
            // native_, and dispose() sees from connecting_ that it must not destroy it yet.
            native_ = native;
            connecting_ = native;

            // The native connect blocks until the socket, TLS and WebSocket are up:
            // keep it off the event loop.
            auto connecting = QtConcurrent::run([native] { return native->connect(); });
            const int result = co_await std::move(connecting);
            // Has to be the first check after the wait: once lifetime_ has expired no member may
            // be touched, so only the local link is used here.
            if (alive.expired()) {
                native->disconnect();
                native->destroy();
                co_return;
            }
            // Cleared before any dispose() below, which would otherwise skip destroy() for this
            // link.
            connecting_.reset();
            if (native_ != native) {
                // Torn down while connecting: this attempt is over.
                dispose(native);
                co_return;
            }
            if (result == VEXAL_TRANSPORT_ERROR_WEBSOCKET && !lookedUp && configuration_.findWebSocketEndpoint) {
                // TCP and TLS worked but nothing speaks XMPP at this path: the
                // server may name its endpoint in host-meta. Asked once.
                lookedUp = true;
                // Read before the link is destroyed; the text is needed for the log and perhaps
                // for the exception.
                const QString refusal = native->lastError();
                dispose(std::exchange(native_, nullptr));
                failureOwed = true;
                const ServerAddress server(configuration_.host, static_cast<quint16>(configuration_.port));
                Log::current().warning(QStringLiteral("WebSocket upgrade refused at %1 (%2); looking up host-meta of %3")
                                           .arg(endpoint.url(), refusal, server.authority()));
                auto finding = configuration_.findWebSocketEndpoint(server);
                const auto found = co_await std::move(finding);
                // The lifetime is tested first so that attempt_ is not read from a destroyed
                // object. native_ is empty during the lookup and cannot show a cancellation, hence
                // the counter.
                if (alive.expired() || attempt_ != attempt)
                    co_return;
                // An answer equal to the endpoint just refused counts as no answer, so the same
                // address is not tried again.
                if (found && *found != endpoint) {
                    Log::current().info(QStringLiteral("host-meta of %1 names the WebSocket endpoint %2")
                                            .arg(server.authority(), found->url()));
                    alternative_ = *found;
                    endpoint = *found;
                    failureOwed = false;
                    continue;
                }
                Log::current().warning(QStringLiteral("host-meta of %1 names no other WebSocket endpoint").arg(server.authority()));
                alternative_.reset();
                throw VexalInternalException(refusal.isEmpty()
                                                 ? QStringLiteral("Native transport connect failed with code %1").arg(result)
                                                 : refusal);
            }
            // Reached when the endpoint from host-meta is refused in its turn: the next attempt
            // starts from the configured one again. Other error codes leave alternative_ in place,
            // since they do not say that the path is wrong.
            if (result == VEXAL_TRANSPORT_ERROR_WEBSOCKET && alternative_ == endpoint)
                alternative_.reset();
            if (result != 0) {
                const QString lastError = native->lastError();
                throw VexalInternalException(lastError.isEmpty()
                                                 ? QStringLiteral("Native transport connect failed with code %1").arg(result)
                                                 : lastError);
            }
            // Without a resolved name, serviceName_ keeps the configured host set at the top.
            const QString resolved = native->resolvedHost();
            if (!resolved.isEmpty())
                serviceName_ = resolved;
            // Comes before onStart(), so the link is already polling while the connected callback
            // is awaited.
            native->startPolling();
            break;
        }
        co_await onStart();
    } catch (...) {
        const auto error = std::current_exception();
        Log::current().error(QStringLiteral("Connection error: Failed to connect to %1:%2 (TLS: %3, StartTLS disabled: %4)")
                                 .arg(host)
                                 .arg(port)
                                 .arg(configuration_.useTLS ? u"true" : u"false")
                                 .arg(configuration_.disableStartTLS ? u"true" : u"false"));
        // Rethrown only to reach the message of a VexalException. Other types are swallowed here,
        // having had the general line above.
        try {
            std::rethrow_exception(error);
        } catch (const VexalException &exception) {
            Log::current().error(QStringLiteral("Connection failed: %1. Host: %2, Port: %3, Service: %4")
                                     .arg(exception.message(), host)
                                     .arg(port)
                                     .arg(serviceName_));
        } catch (...) {
        }
        if (onError_)
            onError_(error);
        // abort() reports a state only when there is a link, and after a refused upgrade there is
        // none. The two conditions exclude each other, so the failure is reported once.
        if (failureOwed && !native_ && onState_)
            onState_(TransportState::connectionFailure);
        abort({}, TransportState::connectionFailure);
    }
}

QCoro::Task<void> Connection::onStart() {
    if (onState_)
        onState_(eventWhenConnected_);
    if (!onConnected_)
        co_return;
    try {
        co_await onConnected_();
    } catch (...) {
        const auto error = std::current_exception();
        Log::current().error(QStringLiteral("Error in connection start callback: ") + describeError(error));
        if (onError_)
            onError_(error);
        throw;
    }
}

// The counter moves even when there is no link, which is what stops an attempt waiting for
// host-meta. The callback runs last, whether or not anything was torn down.
void Connection::abort(std::function<void()> callback, TransportState state) {
    if (native_) {
        try {
            dispose(std::exchange(native_, nullptr));
        } catch (...) {
            Log::current().error(QStringLiteral("Native transport not initialized yet, aborting..."));
        }
        if (onState_)
            onState_(state);
    }
    cancelConnectionAttempt();
    if (callback)
        callback();
}

void Connection::cancelConnectionAttempt() {
    // An attempt waiting for host-meta gives up when it resumes.
    ++attempt_;
    // Does nothing when called from abort(), which has emptied native_ already. Called directly,
    // it ends the link without reporting a state.
    dispose(std::exchange(native_, nullptr));
}

QCoro::Task<void> Connection::hangup(bool consume, ConsumeCallback consumeCallback) {
    Log::current().warning(QStringLiteral("Disconnect method is called"));
    // This path reports abort()'s default state, killed, while the draining path below reports
    // disconnected.
    if (!native_ || !consume) {
        abort();
        co_return;
    }
    std::exception_ptr failure;
    if (consumeCallback) {
        try {
            co_await consumeCallback();
        } catch (const std::exception &) {
            // The queue did not drain in time: hang up anyway.
        } catch (...) {
            // Kept and raised again at the end, so that the link is torn down and the state
            // reported first.
            failure = std::current_exception();
        }
    }
    dispose(std::exchange(native_, nullptr));
    cancelConnectionAttempt();
    if (onState_)
        onState_(TransportState::disconnected);
    if (failure)
        std::rethrow_exception(failure);
}

// Reports no state. alternative_ survives, so the next start() still begins with the endpoint from
// host-meta. An attempt whose connect is running finds native_ changed and gives up.
void Connection::reset() {
    parseConnectionConfiguration();
    eventWhenConnected_ = TransportState::connected;
    dispose(std::exchange(native_, nullptr));
}

void Connection::tearDownNative() {
    try {
        dispose(std::exchange(native_, nullptr));
    } catch (...) {
        Log::current().error(QStringLiteral("Native transport tearDown failed"));
    }
}

void Connection::send(const QString &text) {
    if (!native_) {
        Log::current().error(QStringLiteral("Cannot send data: native transport is null"));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // Counts UTF-16 units, not the bytes sent: "é" is 1 here and 2 bytes in UTF-8.
    Log::current().debug(
        [&] { return QStringLiteral("[STANZA_TX] connection.send -> %1 chars (%2)").arg(text.size()).arg(sendPreview(text)); });
    native_->send(bytes);
}

} // namespace vexal
