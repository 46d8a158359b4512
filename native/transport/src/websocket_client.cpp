// Boost 1.74's coroutine support uses std::exchange without including <utility>.
#include <utility>

#include "websocket_client.h"

#include "tls_context.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <deque>
#include <future>
#include <thread>
#include <vector>

namespace vexal_transport {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

using Stream = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;
using ConnectResult = WebSocketClient::ConnectResult;

auto redirect(error_code &ec) { return asio::redirect_error(asio::use_awaitable, ec); }

bool isIpLiteral(const std::string &name) {
    error_code ec;
    asio::ip::make_address(name, ec);
    return !ec;
}

// Host header value: IPv6 literals in brackets, the port only when not the default.
std::string hostHeader(const std::string &host, std::uint16_t port) {
    // make_address serves as the test for an IP literal, so an ordinary name just leaves ec set.
    // Host "::1" with port 5443 gives "[::1]:5443"; "example.org" with port 443 stays
    // "example.org".
    error_code ec;
    const auto address = asio::ip::make_address(host, ec);
    std::string value = (!ec && address.is_v6()) ? "[" + host + "]" : host;
    if (port != 443)
        value += ":" + std::to_string(port);
    return value;
}

ConnectResult failure(int code, std::string message) { return {code, std::move(message), {}}; }

} // namespace

// State shared between the callers' threads and the I/O thread. Callers read the constant settings
// and the atomic flag directly and post everything else to io, so the session needs no lock.
// Member order matters, since destruction runs in reverse.
struct WebSocketClient::Shared {
    Shared(ConnectionSettings settings, Listener listener)
        : settings(std::move(settings)), listener(std::move(listener)), tls(makeClientTlsContext()),
          work(asio::make_work_guard(io)) {}

    const ConnectionSettings settings;
    // Called on the I/O thread, so a listener must not block or call connect or disconnect, which
    // wait for that same thread.
    const Listener listener;
    // Written by the session on the I/O thread and read by send on the caller's thread, so a send
    // without a connection is refused at once.
    std::atomic<bool> open{false};
    // Declared before the io_context so that it outlives the streams that use it.
    asio::ssl::context tls;
    asio::io_context io;
    // Without this guard io.run() would return, and the thread end, as soon as no operation is
    // pending, such as before the first connect.
    asio::executor_work_guard<asio::io_context::executor_type> work;
    // Touched on the I/O thread only.
    bool shutDown = false;
    std::shared_ptr<Session> session;
    std::thread thread;
};

// One connection: created by connect, it lives on the I/O thread until its
// last operation ends. Sends and the closing handshake share one writer
// coroutine, as a WebSocket stream allows only one write at a time.
class WebSocketClient::Session : public std::enable_shared_from_this<Session> {
public:
    explicit Session(Shared &shared) : shared_(shared), resolver_(shared.io), stream_(shared.io, shared.tls) {}

    bool isConnecting() const { return connecting_; }
    bool isOpen() const { return open_; }

    asio::awaitable<ConnectResult> open() {
        // The coroutine itself holds only a plain this pointer; self keeps the session alive while
        // it is suspended, even if shared_.session is reset or replaced.
        auto self = shared_from_this();
        connecting_ = true;
        ConnectResult result = co_await openSteps();
        connecting_ = false;
        if (result.code != VEXAL_TRANSPORT_OK) {
            dropSocket();
            co_return result;
        }
        // Set before the result travels back to the waiting connect call, so a send made right
        // after a successful connect finds the connection open. Reading then goes on in a
        // coroutine of its own until the first error.
        setOpen(true);
        asio::co_spawn(shared_.io, readLoop(), asio::detached);
        co_return result;
    }

    void send(std::string text) {
        // WebSocketClient::send has already returned by now, so a text that arrives after the end
        // or after a close request is dropped here without an error.
        if (!open_ || closeRequested_)
            return;
        outbox_.push_back(std::move(text));
        startWriter();
    }

    // `done` is called once the connection is closed (or was never open).
    void close(std::function<void()> done) {
        if (connecting_) {
            abort();
            done();
            return;
        }
        if (!open_) {
            done();
            return;
        }
        // Waiters collect until finishClose runs them, so several closes can share one closing
        // handshake. Texts queued before this point still go out first, since the writer empties
        // the outbox before it closes.
        closeWaiters_.push_back(std::move(done));
        closeRequested_ = true;
        startWriter();
    }

    // Ends everything at once, without a closing handshake and without events.
    void abort() {
        // Closing the socket makes pending operations end with errors; this flag lets openSteps
        // report a cancellation and lose() stay silent instead of taking those errors for a
        // failure.
        aborted_ = true;
        resolver_.cancel();
        dropSocket();
        setOpen(false);
        finishClose();
    }

private:
    asio::awaitable<ConnectResult> openSteps() {
        const auto &settings = shared_.settings;
        const std::string endpoint = settings.host + ":" + std::to_string(settings.port);
        error_code ec;

        // The resolver has no time-out of its own.
        asio::steady_timer resolveTimer(shared_.io, settings.stepTimeout);
        // The handler also runs when the timer is cancelled, but then with an error, and does
        // nothing. On expiry the flag records why the resolver was cancelled, as the resolver's
        // own error would look like a failed lookup.
        resolveTimer.async_wait([self = shared_from_this()](error_code timerError) {
            if (!timerError) {
                self->resolveTimedOut_ = true;
                self->resolver_.cancel();
            }
        });
        const auto endpoints =
            co_await resolver_.async_resolve(settings.host, std::to_string(settings.port), redirect(ec));
        resolveTimer.cancel();
        // aborted_ is tested first after each await in this coroutine, because abort() can leave
        // ec holding a cancellation error that the tests below would report as a failed step. It
        // also keeps the attempt from going on to the next step.
        if (aborted_)
            co_return cancelled();
        if (resolveTimedOut_)
            co_return failure(VEXAL_TRANSPORT_ERROR_TIMEOUT, "timed out resolving " + settings.host);
        if (ec)
            co_return failure(VEXAL_TRANSPORT_ERROR_RESOLVE, "could not resolve " + settings.host + ": " + ec.message());

        auto &socket = beast::get_lowest_layer(stream_);
        // The limit covers the whole async_connect, however many endpoints the name resolved to.
        // It is a fixed deadline, so it is set anew before the TLS handshake; otherwise that step
        // would get only what is left.
        socket.expires_after(settings.stepTimeout);
        co_await socket.async_connect(endpoints, redirect(ec));
        if (aborted_)
            co_return cancelled();
        if (ec == beast::error::timeout)
            co_return failure(VEXAL_TRANSPORT_ERROR_TIMEOUT, "timed out connecting to " + endpoint);
        if (ec)
            co_return failure(VEXAL_TRANSPORT_ERROR_CONNECT, "could not connect to " + endpoint + ": " + ec.message());
        // Stanzas are small and often wait for an answer: Nagle's algorithm
        // would hold one back until the previous write is acknowledged, which
        // the peer's delayed acknowledgement can put off by tens of ms.
        beast::error_code ignored;
        socket.socket().set_option(tcp::no_delay(true), ignored);

        if (!prepareTls())
            co_return failure(VEXAL_TRANSPORT_ERROR_TLS, "could not set up TLS for " + settings.verifiedName);
        socket.expires_after(settings.stepTimeout);
        co_await stream_.next_layer().async_handshake(asio::ssl::stream_base::client, redirect(ec));
        if (aborted_)
            co_return cancelled();
        if (ec == beast::error::timeout)
            co_return failure(VEXAL_TRANSPORT_ERROR_TIMEOUT, "timed out in the TLS handshake with " + endpoint);
        if (ec)
            co_return failure(VEXAL_TRANSPORT_ERROR_TLS, tlsFailureText(ec));

        // From here on the WebSocket stream keeps its own time limits.
        socket.expires_never();
        // handshake_timeout bounds both the upgrade and the later closing handshake. With no idle
        // limit and no pings, the stream does not drop a connection for being quiet.
        websocket::stream_base::timeout limits{};
        limits.handshake_timeout = settings.stepTimeout;
        limits.idle_timeout = websocket::stream_base::none();
        limits.keep_alive_pings = false;
        stream_.set_option(limits);
        stream_.set_option(websocket::stream_base::decorator([](websocket::request_type &request) {
            request.set(beast::http::field::sec_websocket_protocol, "xmpp");
            request.set(beast::http::field::user_agent, "vexal-transport");
        }));
        websocket::response_type response;
        co_await stream_.async_handshake(response, hostHeader(settings.host, settings.port), settings.path,
                                         redirect(ec));
        if (aborted_)
            co_return cancelled();
        if (ec == beast::error::timeout)
            co_return failure(VEXAL_TRANSPORT_ERROR_TIMEOUT, "timed out in the WebSocket handshake with " + endpoint);
        if (ec) {
            std::string text = "WebSocket upgrade at " + settings.path + " on " + endpoint + " failed: " + ec.message();
            if (response.result_int() != 0)
                text += " (HTTP " + std::to_string(response.result_int()) + ")";
            co_return failure(VEXAL_TRANSPORT_ERROR_WEBSOCKET, text);
        }
        // Beast completes the upgrade without comparing subprotocols, so the check is made here. A
        // missing header reads as an empty value and is refused too.
        if (response[beast::http::field::sec_websocket_protocol] != "xmpp")
            co_return failure(VEXAL_TRANSPORT_ERROR_WEBSOCKET,
                              "server at " + endpoint + " did not accept the WebSocket subprotocol xmpp");
        stream_.text(true);
        co_return ConnectResult{VEXAL_TRANSPORT_OK, {}, settings.verifiedName};
    }

    // SNI for names (never for IP literals) and verification of the
    // certificate against that name or address.
    bool prepareTls() {
        // Has to run before the handshake: the SNI name goes out in the client's first message,
        // and the expected name must be in place when the certificate arrives.
        const std::string &name = shared_.settings.verifiedName;
        SSL *ssl = stream_.next_layer().native_handle();
        X509_VERIFY_PARAM *param = SSL_get0_param(ssl);
        if (isIpLiteral(name)) {
            if (X509_VERIFY_PARAM_set1_ip_asc(param, name.c_str()) != 1)
                return false;
        } else {
            if (SSL_set_tlsext_host_name(ssl, name.c_str()) != 1)
                return false;
            // Accepts a wildcard only as a whole label: "*.example.org" can match,
            // "xmpp*.example.org" cannot.
            X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
            if (X509_VERIFY_PARAM_set1_host(param, name.c_str(), name.size()) != 1)
                return false;
        }
        error_code ec;
        stream_.next_layer().set_verify_mode(asio::ssl::verify_peer, ec);
        return !ec;
    }

    std::string tlsFailureText(const error_code &ec) {
        const auto &settings = shared_.settings;
        // The verify result names the cause, such as an expired certificate, where ec would only
        // say that verification failed. It is X509_V_OK when the handshake broke for another
        // reason, and then ec's text is used.
        const long verifyResult = SSL_get_verify_result(stream_.next_layer().native_handle());
        if (verifyResult != X509_V_OK)
            return "certificate of " + settings.verifiedName + " could not be verified: " +
                   X509_verify_cert_error_string(verifyResult);
        return "TLS handshake with " + settings.host + ":" + std::to_string(settings.port) +
               " failed: " + ec.message();
    }

    asio::awaitable<void> readLoop() {
        auto self = shared_from_this();
        beast::flat_buffer buffer;
        while (true) {
            error_code ec;
            co_await stream_.async_read(buffer, redirect(ec));
            if (ec) {
                readEnded(ec);
                co_return;
            }
            if (shared_.listener.frame)
                shared_.listener.frame(beast::buffers_to_string(buffer.data()));
            // async_read appends to the buffer, so without this each message would be delivered
            // again in front of the next one.
            buffer.consume(buffer.size());
        }
    }

    void readEnded(const error_code &ec) {
        const auto &reason = stream_.reason();
        // The server's close frame counts even when answering it failed
        // because the server had already dropped the connection.
        const bool closedByServer = ec == websocket::error::closed || reason.code != websocket::close_code::none ||
                                    ec == asio::error::eof || ec == asio::ssl::error::stream_truncated;
        if (closedByServer) {
            std::string text = "connection closed by the server";
            // With close code 1000 and reason "bye" the text ends in "(close code 1000: bye)"; an
            // end of stream with no close frame gets "without a closing handshake" instead.
            if (reason.code != websocket::close_code::none) {
                text += " (close code " + std::to_string(static_cast<unsigned>(reason.code));
                if (!reason.reason.empty())
                    text += ": " + std::string(reason.reason.data(), reason.reason.size());
                text += ")";
            } else if (ec != websocket::error::closed) {
                text += " without a closing handshake";
            }
            lose(VEXAL_TRANSPORT_ERROR_READ, text, VEXAL_TRANSPORT_STATE_DISCONNECTED);
        } else {
            lose(VEXAL_TRANSPORT_ERROR_READ, "connection lost: " + ec.message(),
                 VEXAL_TRANSPORT_STATE_CONNECTION_FAILURE);
        }
    }

    // Reports the end of an open connection that nobody asked for, once.
    void lose(int code, const std::string &text, int state) {
        // Read before lost_ is set. A broken connection can fail both the read loop and the
        // writer, and the second to arrive finds lost_ true and reports nothing. Errors that
        // follow a requested close or an abort are expected as well.
        const bool expected = closeRequested_ || aborted_ || lost_;
        lost_ = true;
        dropSocket();
        setOpen(false);
        finishClose();
        if (!expected && shared_.listener.lost)
            shared_.listener.lost(code, text, state);
    }

    void startWriter() {
        // A running writer picks up new texts and a close request by itself, and a second one
        // would start an overlapping write.
        if (writing_)
            return;
        writing_ = true;
        asio::co_spawn(shared_.io, writeLoop(), asio::detached);
    }

    asio::awaitable<void> writeLoop() {
        auto self = shared_from_this();
        error_code ec;
        while (open_ && !outbox_.empty()) {
            // asio::buffer only refers to the string, so it is popped after the write completes.
            // Sends arriving meanwhile append to the deque, which leaves existing elements where
            // they are.
            co_await stream_.async_write(asio::buffer(outbox_.front()), redirect(ec));
            if (ec) {
                writing_ = false;
                lose(VEXAL_TRANSPORT_ERROR_WRITE, "could not send: " + ec.message(),
                     VEXAL_TRANSPORT_STATE_CONNECTION_FAILURE);
                co_return;
            }
            outbox_.pop_front();
        }
        if (open_ && closeRequested_) {
            // Bounded by the stream's handshake time limit.
            co_await stream_.async_close(websocket::close_code::normal, redirect(ec));
            dropSocket();
            setOpen(false);
            finishClose();
        }
        writing_ = false;
    }

    void dropSocket() {
        error_code ignored;
        // Errors are ignored because the socket may never have been connected or may already be
        // closed. Closing cancels pending operations, which lets suspended coroutines resume,
        // finish and release the session.
        beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(stream_).close();
    }

    void setOpen(bool open) {
        open_ = open;
        shared_.open = open;
    }

    void finishClose() {
        outbox_.clear();
        // The list is emptied before the calls, so each waiter runs once even if finishClose is
        // reached again, as happens when both the writer and the read loop end.
        for (auto &done : std::exchange(closeWaiters_, {}))
            done();
    }

    ConnectResult cancelled() const {
        return failure(VEXAL_TRANSPORT_ERROR_CANCELLED, "connection attempt to " + shared_.settings.host +
                                                            " was abandoned");
    }

    Shared &shared_;
    tcp::resolver resolver_;
    Stream stream_;
    std::deque<std::string> outbox_;
    std::vector<std::function<void()>> closeWaiters_;
    bool connecting_ = false;
    bool open_ = false;
    bool writing_ = false;
    bool closeRequested_ = false;
    bool aborted_ = false;
    bool lost_ = false;
    bool resolveTimedOut_ = false;
};

WebSocketClient::WebSocketClient(ConnectionSettings settings, Listener listener)
    : shared_(std::make_unique<Shared>(std::move(settings), std::move(listener))) {
    shared_->thread = std::thread([shared = shared_.get()] { shared->io.run(); });
}

WebSocketClient::~WebSocketClient() {
    // The session belongs to the I/O thread, so the clean-up is posted there. As the join below
    // waits for that thread, the destructor must not run on it.
    asio::post(shared_->io, [shared = shared_.get()] {
        shared->shutDown = true;
        if (auto session = std::exchange(shared->session, nullptr))
            session->abort();
        // Operations still pending are dropped with the io_context.
        shared->io.stop();
    });
    shared_->thread.join();
}

WebSocketClient::ConnectResult WebSocketClient::connect() {
    // Shared by the posted step and the completion handler. If both are dropped unfulfilled, the
    // waiting future gets a broken-promise error, caught below.
    auto promise = std::make_shared<std::promise<ConnectResult>>();
    auto future = promise->get_future();
    asio::post(shared_->io, [shared = shared_.get(), promise] {
        if (shared->shutDown) {
            promise->set_value(failure(VEXAL_TRANSPORT_ERROR_CANCELLED, "the transport is shutting down"));
            return;
        }
        if (shared->session && shared->session->isOpen()) {
            promise->set_value({VEXAL_TRANSPORT_OK, {}, shared->settings.verifiedName});
            return;
        }
        if (shared->session && shared->session->isConnecting()) {
            promise->set_value(failure(VEXAL_TRANSPORT_ERROR_BUSY, "a connection attempt is already in progress"));
            return;
        }
        shared->session = std::make_shared<Session>(*shared);
        asio::co_spawn(shared->io, shared->session->open(),
                       [promise](std::exception_ptr error, ConnectResult result) {
                           if (error)
                               result = failure(VEXAL_TRANSPORT_ERROR_INTERNAL, "connection attempt failed");
                           promise->set_value(std::move(result));
                       });
    });

    // Each step has its own limit; this only guards against a step that never ends.
    const auto safetyLimit = shared_->settings.stepTimeout * 4 + std::chrono::seconds(1);
    try {
        if (future.wait_for(safetyLimit) == std::future_status::timeout) {
            asio::post(shared_->io, [shared = shared_.get()] {
                if (shared->session && shared->session->isConnecting())
                    shared->session->abort();
            });
            future.wait();
            return failure(VEXAL_TRANSPORT_ERROR_TIMEOUT, "timed out connecting to " + shared_->settings.host);
        }
        return future.get();
    } catch (const std::future_error &) {
        // The I/O thread went away with the attempt.
        return failure(VEXAL_TRANSPORT_ERROR_CANCELLED, "the transport is shutting down");
    }
}

int WebSocketClient::send(std::string text) {
    // OK means the text was handed to the I/O thread, not that it was written; a later write error
    // reaches the listener as a lost connection.
    if (!shared_->open)
        return VEXAL_TRANSPORT_ERROR_NOT_CONNECTED;
    asio::post(shared_->io, [shared = shared_.get(), text = std::move(text)]() mutable {
        if (shared->session)
            shared->session->send(std::move(text));
    });
    return VEXAL_TRANSPORT_OK;
}

int WebSocketClient::sendNothing() const {
    return shared_->open ? VEXAL_TRANSPORT_OK : VEXAL_TRANSPORT_ERROR_NOT_CONNECTED;
}

void WebSocketClient::disconnect() {
    auto closed = std::make_shared<std::promise<void>>();
    auto future = closed->get_future();
    asio::post(shared_->io, [shared = shared_.get(), closed] {
        if (!shared->session) {
            closed->set_value();
            return;
        }
        shared->session->close([closed] { closed->set_value(); });
    });
    // The closing handshake has its own limit; a little slack for the hand-offs.
    if (future.wait_for(shared_->settings.stepTimeout + std::chrono::milliseconds(500)) ==
        std::future_status::timeout) {
        // With the default limit this point is reached after 10500 ms, for instance when a queued
        // write never finishes, as writes have no limit of their own. The abort is only posted,
        // not waited for.
        asio::post(shared_->io, [shared = shared_.get()] {
            if (shared->session)
                shared->session->abort();
        });
    }
}

void WebSocketClient::shutdown() {
    // Later connects are refused through shutDown, and the abort makes a connect blocked on
    // another thread return early. The I/O thread itself keeps running until the destructor.
    asio::post(shared_->io, [shared = shared_.get()] {
        shared->shutDown = true;
        if (shared->session)
            shared->session->abort();
    });
}

} // namespace vexal_transport
