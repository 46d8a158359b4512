#pragma once

#include "vexal/connection/connection.h"
#include "vexal/connection/native_link.h"
#include "vexal/connection/transport_state.h"
#include "vexal/handler/eventius.h"
#include "vexal/jid/jabber_id.h"
#include "vexal/parser/stream_parser.h"
#include "vexal/performance/performance_metrics.h"
#include "vexal/transport/packet_transport.h"
#include "vexal/transport/send_queue.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <any>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace vexal {

class AsyncLock;
class DatabaseController;
class MessageBatcher;
class RateLimiter;
class StreamElement;
template <typename T> class Completion;

// The hub of one client connection: owns the connection, the inbound parser,
// the event bus, the send path (queue, batcher, rate limiter), named timers and
// the requests waiting for an answer. One transport serves every reconnection
// of its client.
class Transport : public PacketTransport {
public:
    using OutgoingHook = std::function<QCoro::Task<PacketPtr>(PacketPtr)>;
    using StartStreamHandler = std::function<void(const QHash<QString, QString> &attributes)>;

    static constexpr std::size_t kPreSessionCapacity = 1000;
    static constexpr int kKeepAliveSeconds = 300;
    static constexpr int kConsumeSeconds = 5;

    // `host` is a server address as ServerAddress::fromText reads it (a port
    // may follow). Throws ServerAddressException for an unusable address and
    // VexalInternalException when the native transport library cannot be
    // loaded. `linkFactory` replaces the native transport (tests).
    Transport(QString host, JabberID jid, QString databasePath, NativeLinkFactory linkFactory = {});
    ~Transport() override;

    void connect();
    QCoro::Task<void> disconnect(bool consume = true);
    // Ends the stream the way the framing asks (RFC 7395): lets the send
    // queue drain, writes the stream footer and waits for the server's own
    // close, all within `limit`, then hangs up like disconnect(). Without a
    // connection it only hangs up.
    QCoro::Task<void> closeStream(std::chrono::milliseconds limit);

    void send(PacketPtr packet) override;
    // Writes prepared XML at once, past every queue.
    void sendRaw(const QString &text);
    // Sends the packet and waits for the answer named `successName` (returned)
    // or a stream-management failure (nullptr), at most `timeoutSeconds`.
    QCoro::Task<PacketPtr> sendAwait(const QString &name, PacketPtr packet, const QString &successName,
                                     int timeoutSeconds);

    void schedule(const QString &name, std::function<void()> callback, int seconds) override;
    void cancelSchedule(const QString &name) override;
    bool isScheduled(const QString &name) const { return scheduledEvents_.contains(name); }
    QString accountJid() const override;

    void emit(const QString &name, const std::any &data = {});
    Eventius::Unsubscribe addEventHandler(const QString &name, Eventius::Listener listener);
    // The bus itself (copies share it), for code that delivers onto it.
    Eventius events() const { return *eventius_; }

    void addOutgoingHook(OutgoingHook hook) { outgoingHooks_.push_back(std::move(hook)); }
    // Told of every stanza (message, presence, iq) written through sendRaw,
    // which bypasses the outgoing hooks: the server counts those stanzas too.
    using RawStanzaObserver = std::function<void(const QString &text)>;
    void setRawStanzaObserver(RawStanzaObserver observer) { rawStanzaObserver_ = std::move(observer); }
    void setStartStreamHandler(StartStreamHandler handler) { startStreamHandler_ = std::move(handler); }
    void setStreamHeader(QString header) { streamHeader_ = std::move(header); }
    void setStreamFooter(QString footer) { streamFooter_ = std::move(footer); }
    void setBoundJid(std::optional<JabberID> jid) { boundJid_ = std::move(jid); }

    // Received text from the native side, fed to the parser.
    void dataReceived(const QString &text);

    const JabberID &jid() const noexcept { return jid_; }
    const QString &streamHeader() const noexcept { return streamHeader_; }
    const QString &streamFooter() const noexcept { return streamFooter_; }
    bool sessionStarted() const noexcept { return sessionStarted_; }
    std::size_t preSessionQueueSize() const noexcept { return preSessionQueue_.size(); }
    Connection &connection() noexcept { return *connection_; }
    DatabaseController &database() noexcept { return *databaseController_; }
    PerformanceMetrics &metrics() noexcept { return metrics_; }
    // The outbound pacing; a load generator switches it off.
    RateLimiter &rateLimiter() noexcept { return *rateLimiter_; }

    // Whether a packet may go out before the session starts.
    static bool travelsBeforeSession(const Packet &packet);

private:
    struct PendingRequest;

    void setup();
    void reset();
    void run();
    QCoro::Task<void> consume(std::shared_ptr<SendQueue> queue);
    QCoro::Task<void> startOfStream();
    QCoro::Task<void> flushBatch(std::vector<PacketPtr> packets);
    QCoro::Task<void> consumeCallback();
    QCoro::Task<void> drainSendQueue(std::chrono::steady_clock::time_point deadline);
    void initParser();
    void handleStreamObjects(const QString &text);
    void handleElement(StreamElement &streamElement);
    void spawnEvent(XmlElement &element);
    void handleNativeEvent(const NativeTransportEvent &event);
    void handleError(std::exception_ptr error);
    void onState(TransportState state);
    void setSessionStart();
    void startKeepAlive();
    void stopKeepAlive();
    void failPendingRequests(bool log);
    void endedByServer();
    void closeStreams();
    void writeText(const QString &text);

    JabberID jid_;
    std::optional<JabberID> boundJid_;
    std::unique_ptr<Eventius> eventius_;
    QHash<QString, QTimer *> scheduledEvents_;
    std::unique_ptr<Connection> connection_;
    std::shared_ptr<SendQueue> sendQueue_;
    bool consumerRunning_ = false;
    bool consumerBusy_ = false;
    std::unique_ptr<RateLimiter> rateLimiter_;
    std::unique_ptr<MessageBatcher> batcher_;
    PerformanceMetrics metrics_;
    std::deque<PacketPtr> preSessionQueue_;
    std::unique_ptr<DatabaseController> databaseController_;
    std::unique_ptr<StreamParser> parser_;
    bool inboundOpen_ = false;
    QString streamHeader_ = QStringLiteral("<stream>");
    QString streamFooter_ = QStringLiteral("<stream/>");
    bool sessionStarted_ = false;
    std::vector<OutgoingHook> outgoingHooks_;
    RawStanzaObserver rawStanzaObserver_;
    QHash<QString, std::shared_ptr<PendingRequest>> pendingRequests_;
    std::shared_ptr<AsyncLock> sendAwaitLock_;
    StartStreamHandler startStreamHandler_;
    QTimer *keepAliveTimer_ = nullptr;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace vexal
