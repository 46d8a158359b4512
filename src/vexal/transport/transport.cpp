/*
 * Carries packets between the application and the native link. Outgoing packets pass from send()
 * through the send queue, one consumer coroutine with its hooks, and the batcher into
 * flushBatch(), which writes their text; until the session starts, packets other than IQs and
 * negotiation elements wait in a separate queue. Received text arrives as queued native events,
 * goes through the stream parser and is routed as packets. State changes travel over an event hub,
 * whose listeners set up and clean up the session. Coroutines watch lifetime_ to learn whether the
 * transport still exists after a wait.
 */
#include "vexal/transport/transport.h"

#include "vexal/async/async_lock.h"
#include "vexal/async/completion.h"
#include "vexal/client/sm_request.h"
#include "vexal/connection/host_meta_lookup.h"
#include "vexal/connection/native_transport_link.h"
#include "vexal/connection/server_address.h"
#include "vexal/database/database_controller.h"
#include "vexal/handler/handler.h"
#include "vexal/handler/router.h"
#include "vexal/error_description.h"
#include "vexal/log/log.h"
#include "vexal/log/stanza_log_text.h"
#include "vexal/parser/stream_element.h"
#include "vexal/parser/stream_footer.h"
#include "vexal/parser/stream_header.h"
#include "vexal/parser/stream_parse_exception.h"
#include "vexal/parser/xml_parser.h"
#include "vexal/performance/message_batcher.h"
#include "vexal/performance/rate_limiter.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/stanza/stanza_exception.h"
#include "vexal/transport/ws_stanza_namespace.h"
#include "vexal/vexal_exception.h"
#include "vexal/vexal_internal_exception.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>

namespace vexal {

namespace {

const QString kFramingNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-framing");
const QString kStreamNamespace = QStringLiteral("http://etherx.jabber.org/streams");

// Whether a written text begins with a client stanza (the framing, SASL and
// stream-management elements are not stanzas).
bool startsWithStanza(QStringView text) {
    text = text.trimmed();
    for (QStringView name : {u"message", u"presence", u"iq"}) {
        // The size check guarantees a character behind the name, which must end it. In "<iq/>" the
        // name has 2 characters, so index 3 is read and the slash is accepted; a longer name such
        // as "iqx" is refused there.
        if (text.size() > name.size() + 1 && text.startsWith(u'<') && text.sliced(1).startsWith(name)) {
            const QChar after = text.at(name.size() + 1);
            if (after.isSpace() || after == u'>' || after == u'/')
                return true;
        }
    }
    return false;
}
const QString kClientNamespace = QStringLiteral("jabber:client");
const QString kSaslNamespace = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");

// Decides which received packets raise "increaseHandled" in spawnEvent(). The casts accept
// subclasses too.
bool isStanza(const Packet &packet) {
    return dynamic_cast<const Message *>(&packet) || dynamic_cast<const Presence *>(&packet)
        || dynamic_cast<const IQ *>(&packet);
}

QString kindOf(const Packet &packet) {
    if (dynamic_cast<const Message *>(&packet))
        return QStringLiteral("Message");
    if (dynamic_cast<const Presence *>(&packet))
        return QStringLiteral("Presence");
    if (dynamic_cast<const IQ *>(&packet))
        return QStringLiteral("IQ");
    return QStringLiteral("Packet");
}

} // namespace

// Shared by the waiting sendAwait() and pendingRequests_, so that failPendingRequests() can end
// the wait from outside.
struct Transport::PendingRequest {
    Completion<PacketPtr> answer;
};

Transport::Transport(QString host, JabberID jid, QString databasePath, NativeLinkFactory linkFactory)
    : jid_(std::move(jid)), sendAwaitLock_(std::make_shared<AsyncLock>()) {
    // A bad address ends here, before anything is connected to.
    const ServerAddress address = ServerAddress::fromText(host);
    // A factory passed in by the caller skips the library check, so the transport can then be
    // built without the native library.
    if (!linkFactory) {
        if (!NativeTransportLink::libraryAvailable())
            throw VexalInternalException(
                QStringLiteral("Native transport library not available on this platform. Make sure "
                               "libvexal_transport.so for this operating system is installed beside the "
                               "application or on the library path."));
        linkFactory = &NativeTransportLink::create;
    }

    // Native events are handed over to this loop and handled after the tick
    // that polled them, in the order they came.
    const QPointer<Transport> self(this);
    NativeEventPort eventPort = [self](NativeTransportEvent event) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, event = std::move(event)] {
                if (self)
                    self->handleNativeEvent(event);
            },
            Qt::QueuedConnection);
    };

    ConnectionConfiguration configuration;
    configuration.host = address.host();
    configuration.port = address.port();
    configuration.timeValue = 2000;
    configuration.createNativeTransport = [linkFactory, eventPort](const NativeLinkSettings &settings) {
        return linkFactory(settings, eventPort);
    };
    configuration.disableStartTLS = false;
    configuration.useTLS = true;
    configuration.webSocketPath = QStringLiteral("/xmpp-websocket");
    configuration.findWebSocketEndpoint = [](ServerAddress server) { return lookUpWebSocketEndpoint(std::move(server)); };
    connection_ = std::make_unique<Connection>(
        std::move(configuration), [this](TransportState state) { emit(QStringLiteral("state"), state); },
        [this]() { return startOfStream(); }, [this](std::exception_ptr error) { handleError(error); });

    rateLimiter_ = std::make_unique<RateLimiter>();
    rateLimiter_->setEnabled(true);
    metrics_.reset();
    batcher_ = std::make_unique<MessageBatcher>([this](PacketBatch packets) { return flushBatch(std::move(packets)); });
    batcher_->setEnabled(true);

    databaseController_ = std::make_unique<DatabaseController>(databasePath);

    // The order matters: setup() resets connection_ and creates the event hub, so the connection
    // must exist by then, and run() starts a consumer on the queue made here. That consumer finds
    // the queue empty and sleeps until the first add().
    sendQueue_ = std::make_shared<SendQueue>();
    setup();
    run();
}

Transport::~Transport() {
    // Dropped first, because the calls below resume waiting coroutines: failing a request wakes
    // sendAwait() and closing the queue wakes the consumer. Both then find the transport expired
    // and return without touching its members.
    lifetime_.reset();
    stopKeepAlive();
    for (QTimer *timer : std::as_const(scheduledEvents_))
        delete timer;
    scheduledEvents_.clear();
    failPendingRequests(false);
    sendQueue_->close();
}

void Transport::setup() {
    // Must come before the listeners are added, since reset() replaces the event hub they are
    // registered on.
    reset();
    eventius_->on(QStringLiteral("state"), [this](const std::any &data) {
        if (const auto *state = std::any_cast<TransportState>(&data))
            onState(*state);
    });
    // The held packets enter the send queue before the flag is set, so a packet sent once the
    // session counts as started lands behind them.
    eventius_->on(QStringLiteral("startSession"), [this](const std::any &) {
        setSessionStart();
        startKeepAlive();
        sessionStarted_ = true;
    });
    eventius_->on(QStringLiteral("endSession"), [this](const std::any &) { sessionStarted_ = false; });
    // After a negotiation step such as SASL the server begins a new stream over the same link, so
    // the parser has to start again from a fresh header. There is no parser while the streams are
    // closed.
    eventius_->on(QStringLiteral("streamNegotiated"), [this](const std::any &) {
        if (parser_)
            parser_->reset();
    });
}

// Replacing the event hub drops every listener, including those added through addEventHandler();
// setup() puts back only the transport's own.
void Transport::reset() {
    connection_->reset();
    eventius_ = std::make_unique<Eventius>();
    stopKeepAlive();
    for (QTimer *timer : std::as_const(scheduledEvents_))
        delete timer;
    scheduledEvents_.clear();
    failPendingRequests(false);
}

// Cleans up once the link is gone. The flag is cleared before the pending requests fail, so when a
// resumed caller sends a message or presence at once, it is held for the next session. States
// other than disconnected and killed change nothing here.
void Transport::onState(TransportState state) {
    if (state != TransportState::disconnected && state != TransportState::killed)
        return;
    // The session ended with the connection: until the next one starts,
    // stanzas wait in the pre-session queue instead of reaching a stream
    // that is not authenticated yet.
    sessionStarted_ = false;
    connection_->tearDownNative();
    if (keepAliveTimer_)
        Log::current().warning(QStringLiteral("Stopping Ping keep alive..."));
    stopKeepAlive();
    failPendingRequests(true);
    closeStreams();
}

void Transport::failPendingRequests(bool log) {
    // The map is emptied before any answer fails, because failing one resumes its caller, and that
    // caller may start a new request while this loop is still running.
    const auto pending = std::exchange(pendingRequests_, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        if (it.value()->answer.isCompleted())
            continue;
        if (log)
            Log::current().warning(QStringLiteral("Cancelling pending request: %1 (connection lost)").arg(it.key()));
        // A lost connection reaches the caller of sendAwait() as an exception, while a request
        // that merely runs out of time gives it a null packet.
        it.value()->answer.fail(std::make_exception_ptr(StanzaException::timeout(0)));
    }
}

void Transport::connect() {
    // Hooks and the raw observer do not outlive a connect(), so they have to be set again after
    // each call.
    outgoingHooks_.clear();
    rawStanzaObserver_ = nullptr;
    // Runs on its own; failures end in the error callback and "state".
    connection_->start();
}

QCoro::Task<void> Transport::disconnect(bool consume) {
    const std::weak_ptr<int> alive = lifetime_;
    // Built apart from the co_await: GCC 12 destroys by-value arguments of a
    // call inside a co_await expression twice.
    auto hangup = connection_->hangup(consume, [this, alive]() -> QCoro::Task<void> {
        if (!alive.expired())
            co_await consumeCallback();
    });
    co_await std::move(hangup);
}

QCoro::Task<void> Transport::closeStream(std::chrono::milliseconds limit) {
    const std::weak_ptr<int> alive = lifetime_;
    // One deadline covers both the draining and the wait for the server's footer. With a limit of
    // 3000 ms, a queue that takes 2000 ms to drain leaves 1000 ms for the footer.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    if (connection_->hasNative()) {
        try {
            auto draining = drainSendQueue(deadline);
            co_await std::move(draining);
        } catch (const std::exception &) {
            // What is still queued is dropped; the stream is closed all the same.
        }
        if (alive.expired())
            co_return;
    }
    // Asked again because the link may have been torn down while the queue was draining; without a
    // link there is nobody to answer the footer.
    if (connection_->hasNative()) {
        // The server answers the footer with its own and hangs up; either
        // ends the wait. Waiting is only a courtesy, so the limit ends it too.
        Completion<bool> ended;
        auto endWait = [ended]() mutable { ended.complete(true); };
        auto unsubscribe = eventius_->on(QStringLiteral("state"), [endWait](const std::any &data) {
            const auto *state = std::any_cast<TransportState>(&data);
            if (state && (*state == TransportState::disconnected || *state == TransportState::killed
                          || *state == TransportState::connectionFailure))
                // Resumed from the loop, not from inside this emit.
                QTimer::singleShot(0, endWait);
        });
        // Draining may have used up the whole limit, which makes this zero or negative. It is then
        // raised to 0, and the wait ends on the next pass of the event loop.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        QTimer::singleShot(std::max(remaining, std::chrono::milliseconds(0)), endWait);
        Log::current().debug(QStringLiteral("[STANZA_TX] stream footer"));
        // Written straight to the connection, past the send queue. That is why the queue is
        // drained first: a packet still in it would otherwise follow the footer.
        writeText(streamFooter_);
        co_await ended;
        if (alive.expired())
            co_return;
        unsubscribe();
    }
    auto hangup = disconnect(true);
    co_await std::move(hangup);
}

// Waits, at most a few seconds, until every queued packet has been written,
// so a disconnect does not drop what the user just sent.
QCoro::Task<void> Transport::consumeCallback() {
    // Nothing is caught here, unlike in closeStream(), so a queue that misses this limit ends in
    // an exception for the hangup that awaits the callback.
    auto draining = drainSendQueue(std::chrono::steady_clock::now() + std::chrono::seconds(kConsumeSeconds));
    co_await std::move(draining);
}

// Throws when the queue is not empty by the deadline.
QCoro::Task<void> Transport::drainSendQueue(std::chrono::steady_clock::time_point deadline) {
    const std::weak_ptr<int> alive = lifetime_;
    while (true) {
        if (alive.expired())
            co_return;
        // A packet on its way out passes through four places: the queue, the consumer, the
        // batcher's pending list and the write in progress. The queue's size alone is not enough:
        // with one packet held up by a hook, the size is already 0 while consumerBusy_ is still
        // true.
        const bool drained = sendQueue_->size() == 0 && !consumerBusy_ && batcher_->pendingCount() == 0
            && !batcher_->isWriting();
        if (drained)
            co_return;
        // Tested after the drained check, so an empty queue succeeds even when the deadline has
        // already passed.
        if (std::chrono::steady_clock::now() >= deadline)
            throw std::runtime_error("send queue did not drain in time");
        // Looks again every 10 ms. Awaiting the timer hands control back to the event loop, which
        // the consumer and the batcher need to make progress.
        Completion<bool> tick;
        QTimer::singleShot(10, [tick]() mutable { tick.complete(true); });
        co_await tick;
    }
}

// Starts the consumer without awaiting it. It ends by itself once its queue is closed and empty,
// so each new queue needs another run().
void Transport::run() {
    consumerRunning_ = true;
    consume(sendQueue_);
}

// Takes one packet at a time and lets all its hooks finish before the batcher gets it, so a slow
// hook delays later packets but never reorders them. The coroutine keeps the queue it was started
// with, even after startOfStream() has put a new one in sendQueue_.
QCoro::Task<void> Transport::consume(std::shared_ptr<SendQueue> queue) {
    const std::weak_ptr<int> alive = lifetime_;
    while (true) {
        auto next = SendQueue::next(queue);
        PacketPtr packet = co_await std::move(next);
        if (!packet || alive.expired())
            co_return;
        consumerBusy_ = true;
        try {
            // A copy, because connect() may clear the list while a hook is being awaited.
            const auto hooks = outgoingHooks_;
            for (const auto &hook : hooks) {
                auto hooked = hook(packet);
                co_await std::move(hooked);
                if (alive.expired())
                    co_return;
            }
            batcher_->add(packet);
            metrics_.recordBatchSize(batcher_->pendingCount());
        } catch (...) {
            // A hook that throws costs only its own packet, which never reaches the batcher; the
            // remaining hooks are skipped and the loop goes on with the next packet.
            Log::current().error(QStringLiteral("Error in sending queue: ") + describeError(std::current_exception()));
        }
        // The failure may have come from a hook that outlasted the transport, so the lifetime is
        // checked before the member below is written.
        if (alive.expired())
            co_return;
        consumerBusy_ = false;
    }
}

QCoro::Task<void> Transport::flushBatch(std::vector<PacketPtr> packets) {
    const std::weak_ptr<int> alive = lifetime_;
    const auto started = std::chrono::steady_clock::now();
    Log::current().debug(QStringLiteral("[STANZA_TX] _flushBatch -> %1 packets").arg(packets.size()));
    const auto limiter = rateLimiter_.get();
    for (const auto &packet : packets) {
        // A packet without a token is delayed, not dropped: it is counted as rate limited and then
        // waits for its turn, and the packets behind it wait as well.
        if (!co_await limiter->canSend()) {
            if (alive.expired())
                co_return;
            metrics_.recordRateLimited();
            co_await limiter->waitForToken();
        }
        if (alive.expired())
            co_return;
        Log::current().debug([&] { return QStringLiteral("[STANZA_TX] sendRaw %1 %2").arg(kindOf(*packet), packet->name()); });
        QString text = packet->toXmlString();
        // An XML declaration is allowed only at the very start of a document, and here the text
        // goes into a stream that is already open. A line break that followed the declaration
        // would now lead the text, so leading whitespace is skipped next.
        static const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>");
        if (const qsizetype at = text.indexOf(declaration); at >= 0)
            text.remove(at, declaration.size());
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        writeText(ensureWsStanzaNamespace(text.mid(start)));
        metrics_.recordSent();
    }
    // The measured time includes any waiting for rate limiter tokens, not just the writing.
    metrics_.recordBatch(packets.size(), std::chrono::duration_cast<PerformanceMetrics::Duration>(
                                             std::chrono::steady_clock::now() - started));
}

void Transport::writeText(const QString &text) { connection_->send(text); }

// A null packet is ignored. Nothing is reported back to the caller: a packet dropped on a full or
// closed queue shows only in the log and, for the full one, in the metrics.
void Transport::send(PacketPtr packet) {
    if (!packet)
        return;
    if (!sessionStarted_ && !travelsBeforeSession(*packet)) {
        // A full queue refuses the new packet and keeps the older ones. Losing the connection does
        // not empty it, so what it holds goes out when the next session starts.
        if (preSessionQueue_.size() >= kPreSessionCapacity) {
            Log::current().warning(QStringLiteral("Queue full (%1 >= %2), dropping packet")
                                       .arg(preSessionQueue_.size())
                                       .arg(kPreSessionCapacity));
            metrics_.recordQueueOverflow();
            return;
        }
        Log::current().debug(
            QStringLiteral("[STANZA_TX] send -> queued (session not started) %1 %2").arg(kindOf(*packet), packet->name()));
        preSessionQueue_.push_back(std::move(packet));
        metrics_.recordQueueSize(preSessionQueue_.size());
        return;
    }
    if (sendQueue_->isClosed()) {
        Log::current().error(QStringLiteral("Cannot send: queue controller is closed"));
        return;
    }
    Log::current().debug([&] { return QStringLiteral("[STANZA_TX] send -> queue %1 %2").arg(kindOf(*packet), packet->name()); });
    sendQueue_->add(std::move(packet));
}

// All IQs pass, since requests such as resource binding have to be answered before a session can
// start. "sasl" and "sm" are compared as prefixes and the other names as a whole, so "sm:failed"
// passes but "binding" does not.
bool Transport::travelsBeforeSession(const Packet &packet) {
    if (dynamic_cast<const IQ *>(&packet))
        return true;
    const QString name = packet.name();
    return name.startsWith(u"sasl") || name.startsWith(u"sm") || name == u"proceed" || name == u"bind"
        || name == u"session" || name == u"register";
}

// Writes at once, past the pre-session check, the hooks, the batcher and the rate limiter, so this
// text can overtake packets sent earlier with send(). The observer gets the text as written, with
// the namespace already added, and only for stanzas.
void Transport::sendRaw(const QString &text) {
    const QString written = ensureWsStanzaNamespace(text);
    writeText(written);
    if (rawStanzaObserver_ && startsWithStanza(written))
        rawStanzaObserver_(written);
}

// Sends a packet and waits for its answer, with `name` tying together the router handler, the
// pending request and the timer. The lock lets one wait run at a time, so a second call sends
// nothing until the first has ended. The result is the packet named `successName`, or null for a
// failure answer and for a timeout alike; a lost connection throws.
QCoro::Task<PacketPtr> Transport::sendAwait(const QString &name, PacketPtr packet, const QString &successName,
                                            int timeoutSeconds) {
    const auto lock = sendAwaitLock_;
    const auto guard = co_await lock->lock();
    const std::weak_ptr<int> alive = lifetime_;
    if (alive.expired())
        co_return PacketPtr();

    auto request = std::make_shared<PendingRequest>();
    pendingRequests_.insert(name, request);
    Completion<PacketPtr> answer = request->answer;

    Handler handler(name, [name, successName, answer](const PacketPtr &received) mutable {
        Router::instance().removeHandler(name);
        answer.complete(received && received->name() == successName ? received : nullptr);
    });
    handler.sf(successName, QStringLiteral("sm:failed"));
    handler.owner(this);
    Router::instance().addHandler(std::move(handler));

    // A fresh timer for this wait: one left from an earlier wait under the
    // same name would otherwise stand in for it and never fire for this one.
    cancelSchedule(name);
    schedule(
        name,
        [name, answer]() mutable {
            if (answer.isCompleted())
                return;
            Router::instance().removeHandler(name);
            answer.complete(nullptr);
        },
        timeoutSeconds);
    // Sent last, so the handler and the timer are already in place however soon the answer comes.
    send(std::move(packet));

    PacketPtr result;
    try {
        result = co_await answer;
    } catch (...) {
        // Reached when failPendingRequests() ended the wait, in which case neither the handler nor
        // the timer has removed the handler from the router. A timer still running finds the
        // answer completed and does nothing.
        if (!alive.expired())
            Router::instance().removeHandler(name, this);
        throw;
    }
    if (!alive.expired()) {
        if (pendingRequests_.value(name) == request)
            pendingRequests_.remove(name);
        cancelSchedule(name);
    }
    co_return result;
}

void Transport::schedule(const QString &name, std::function<void()> callback, int seconds) {
    if (scheduledEvents_.contains(name))
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(std::chrono::seconds(seconds));
    QObject::connect(timer, &QTimer::timeout, this, [this, name, timer, callback = std::move(callback)] {
        // The entry goes before the callback runs, so the callback can schedule the same name
        // again. The comparison keeps a timer from removing an entry that belongs to a newer one.
        if (scheduledEvents_.value(name) == timer)
            scheduledEvents_.remove(name);
        timer->deleteLater();
        callback();
    });
    scheduledEvents_.insert(name, timer);
    timer->start();
}

void Transport::cancelSchedule(const QString &name) {
    // take() gives null for a name that is not scheduled, so cancelling it does nothing.
    if (QTimer *timer = scheduledEvents_.take(name)) {
        timer->stop();
        timer->deleteLater();
    }
}

QString Transport::accountJid() const { return boundJid_ ? boundJid_->full() : jid_.full(); }

void Transport::emit(const QString &name, const std::any &data) { eventius_->emit(name, data); }

Eventius::Unsubscribe Transport::addEventHandler(const QString &name, Eventius::Listener listener) {
    return eventius_->on(name, std::move(listener));
}

QCoro::Task<void> Transport::startOfStream() {
    const std::weak_ptr<int> alive = lifetime_;
    co_await databaseController_->initialize();
    if (alive.expired())
        co_return;
    // The parser has to exist before the header goes out, because dataReceived() drops whatever
    // arrives without one, and that would include the server's reply.
    initParser();
    // A closed queue never opens again, so a reconnect needs a new queue with its own consumer. On
    // the first connect the constructor's queue is still open and is kept.
    if (sendQueue_->isClosed()) {
        sendQueue_ = std::make_shared<SendQueue>();
        run();
    }
    sendRaw(streamHeader_);
}

void Transport::initParser() {
    parser_ = std::make_unique<StreamParser>();
    inboundOpen_ = true;
}

void Transport::dataReceived(const QString &text) {
    Log::current().debug([&] { return QStringLiteral("[STANZA_RX] _dataReceived -> %1 bytes").arg(text.toUtf8().size()); });
    // Native events are queued on the loop, so text can still turn up after closeStreams(); it is
    // dropped here.
    if (!inboundOpen_ || !parser_)
        return;
    handleStreamObjects(text);
}

void Transport::handleStreamObjects(const QString &text) {
    std::vector<StreamObject> objects;
    try {
        objects = parser_->feed(text);
    } catch (const StreamParseException &error) {
        // Broken XML ends the stream: nothing after it can be trusted to be
        // framed right. The app reconnects.
        Log::current().error(QStringLiteral("Malformed XML from the server, closing the stream: ") + error.message());
        connection_->tearDownNative();
        emit(QStringLiteral("state"), TransportState::disconnected);
        handleError(std::current_exception());
        return;
    }
    const std::weak_ptr<int> alive = lifetime_;
    for (auto &object : objects) {
        // Handling one object can close the streams or destroy the transport. If the first of two
        // stanzas in a text leads to a disconnect, the second is dropped.
        if (alive.expired() || !inboundOpen_)
            return;
        if (const auto *header = std::get_if<StreamHeader>(&object)) {
            Log::current().debug(QStringLiteral("[STANZA_RX] parser -> StreamHeader"));
            QHash<QString, QString> attributes;
            for (const auto &attribute : header->attributes)
                attributes.insert(attribute.name, attribute.value);
            if (startStreamHandler_)
                startStreamHandler_(attributes);
        } else if (std::holds_alternative<StreamFooter>(object)) {
            Log::current().debug(QStringLiteral("[STANZA_RX] parser -> stream end"));
            Log::current().info(QStringLiteral("End of stream received."));
            endedByServer();
        } else if (auto *element = std::get_if<StreamElement>(&object)) {
            handleElement(*element);
        }
    }
}

void Transport::handleElement(StreamElement &streamElement) {
    XmlElement &element = streamElement.element();
    Log::current().debug([&] { return QStringLiteral("[STANZA_RX] parser -> StreamElement ") + element.qualifiedName(); });
    // The resolved namespace comes first and the plain xmlns attribute second; with neither, the
    // value is empty and the element is not taken for framing.
    const QString ns = element.namespaceUri().value_or(element.attribute(u"xmlns").value_or(QString()));
    if (ns == kFramingNamespace) {
        if (element.localName() == u"open") {
            QHash<QString, QString> attributes;
            for (const auto &attribute : element.attributes())
                attributes.insert(attribute.name, attribute.value);
            Log::current().debug(QStringLiteral("[STANZA_RX] parser -> WebSocket framing open"));
            if (startStreamHandler_)
                startStreamHandler_(attributes);
        } else if (element.localName() == u"close") {
            Log::current().debug(QStringLiteral("[STANZA_RX] parser -> WebSocket framing close"));
            Log::current().info(QStringLiteral("End of stream received."));
            endedByServer();
        }
        return;
    }
    // An element without its own xmlns inherits the stream's, which has to be written out because
    // spawnEvent() passes this attribute on to the packet parser. A bare "iq" gets the client
    // namespace, a bare "features" the streams one.
    if (!element.attribute(u"xmlns")) {
        const QStringView local = element.localName();
        const bool clientStanza = local == u"message" || local == u"presence" || local == u"iq";
        element.setAttribute(QStringLiteral("xmlns"), clientStanza ? kClientNamespace : kStreamNamespace);
    }
    try {
        spawnEvent(element);
    } catch (...) {
        // One element we cannot read must not take the others with it.
        Log::current().error(QStringLiteral("Dropped a received element that could not be read: ")
                             + describeError(std::current_exception()));
    }
}

void Transport::spawnEvent(XmlElement &element) {
    // The packet takes the element's children over, so anything the debug log
    // wants from the element is taken first, and only when it will be written.
    QString localName;
    QString receivedLine;
    if (Log::current().isEnabled(LogLevel::Debug)) {
        localName = element.localName().toString();
        // SASL exchanges carry values derived from the password: never log them.
        receivedLine = element.namespaceUri() == kSaslNamespace
                           ? QStringLiteral("RECEIVED: <%1/> (authentication data not logged)").arg(localName)
                           : QStringLiteral("RECEIVED: ") + stanzaLogText(element);
    }
    const auto started = std::chrono::steady_clock::now();
    // Copied out before the call below, which moves the element away.
    const std::optional<QString> streamNamespace = element.attribute(u"xmlns");
    const PacketPtr packet = XmlParser::nextPacket(std::move(element), streamNamespace);
    metrics_.recordParse(
        std::chrono::duration_cast<PerformanceMetrics::Duration>(std::chrono::steady_clock::now() - started));
    metrics_.recordReceived();
    Log::current().debug([&] {
        return QStringLiteral("[STANZA_RX] _spawnEvent element=%1 stanza=%2 %3")
            .arg(localName, kindOf(*packet), packet->name());
    });
    // Routing runs the handlers, and one of them may destroy the transport, so the lifetime is
    // checked before members are read again.
    const std::weak_ptr<int> alive = lifetime_;
    Router::instance().route(packet, *this);
    if (alive.expired())
        return;
    if (!receivedLine.isEmpty())
        Log::current().debug(receivedLine);
    // Raised after routing, so a stanza counts only once its handlers have run. Stream management
    // elements are not counted, nor is an element that failed to parse, since that leaves by
    // exception above.
    if (sessionStarted_ && isStanza(*packet))
        emit(QStringLiteral("increaseHandled"));
}

void Transport::handleNativeEvent(const NativeTransportEvent &event) {
    switch (event.kind) {
    case NativeTransportEvent::Kind::State: {
        const TransportState state = transportStateFromNativeCode(event.code);
        Log::current().debug(QStringLiteral("[STANZA_RX] native state -> ") + toString(state));
        // A link that reports itself down is let go, so the next connect
        // starts clean instead of ending it a second time.
        if (state == TransportState::disconnected || state == TransportState::connectionFailure)
            connection_->tearDownNative();
        emit(QStringLiteral("state"), state);
        break;
    }
    case NativeTransportEvent::Kind::Stanza:
        Log::current().debug([&] { return QStringLiteral("[STANZA_RX] native stanza bytes -> %1 chars").arg(event.text.size()); });
        dataReceived(event.text);
        break;
    // An error is announced twice: first as the disconnected state, which makes onState() clean
    // up, then as "connectionFailure" through handleError().
    case NativeTransportEvent::Kind::Error:
        Log::current().debug(QStringLiteral("[STANZA_RX] native error -> ") + event.text);
        connection_->tearDownNative();
        emit(QStringLiteral("state"), TransportState::disconnected);
        handleError(std::make_exception_ptr(VexalInternalException(QStringLiteral("Native transport error: ") + event.text)));
        break;
    }
}

// Rethrows only to pick the log text by type; listeners receive the original exception pointer
// whatever it holds. The pointer must not be null, as rethrowing a null one is undefined.
void Transport::handleError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const VexalException &exception) {
        Log::current().error(QStringLiteral("Connection error: ") + exception.message());
    } catch (const std::exception &exception) {
        Log::current().error(QStringLiteral("Error: ") + QString::fromUtf8(exception.what()));
    } catch (...) {
        Log::current().error(QStringLiteral("Unknown error: unknown"));
    }
    emit(QStringLiteral("connectionFailure"), error);
    Log::current().warning(QStringLiteral("Reconnection is not configured. Connection will be terminated."));
    connection_->cancelConnectionAttempt();
}

void Transport::setSessionStart() {
    // Taken out first, so nothing that runs while the packets are added can change the list being
    // walked. They go to the queue directly because send() would hold them again: sessionStarted_
    // is still false here.
    auto held = std::exchange(preSessionQueue_, {});
    for (auto &packet : held)
        sendQueue_->add(std::move(packet));
}

void Transport::startKeepAlive() {
    Log::current().info(QStringLiteral("Starting Ping keep alive..."));
    // Stops a timer left from an earlier session start, so that two never run side by side.
    stopKeepAlive();
    keepAliveTimer_ = new QTimer(this);
    keepAliveTimer_->setInterval(std::chrono::seconds(kKeepAliveSeconds));
    QObject::connect(keepAliveTimer_, &QTimer::timeout, this, [this] {
        send(std::make_shared<SMRequest>());
    });
    keepAliveTimer_->start();
}

void Transport::stopKeepAlive() {
    if (keepAliveTimer_) {
        keepAliveTimer_->stop();
        // deleteLater() allows this to be called even from the timer's own timeout. The pointer is
        // cleared so that onState() can tell whether a keep alive was running.
        keepAliveTimer_->deleteLater();
        keepAliveTimer_ = nullptr;
    }
}

void Transport::endedByServer() {
    // The server closed the stream (e.g. a stream error such as
    // system-shutdown, then the close): the link is lost as on a dropped
    // socket, so the state is disconnected and the app reconnects; killed
    // is for ends the client chose.
    connection_->abort([this] { closeStreams(); }, TransportState::disconnected);
}

// From here on send() refuses packets that would enter the closed queue, and dataReceived() drops
// text, until startOfStream() makes a new queue and parser. Clearing inboundOpen_ also stops a
// loop in handleStreamObjects() that is still going through its objects.
void Transport::closeStreams() {
    consumerRunning_ = false;
    batcher_->dispose();
    sendQueue_->close();
    inboundOpen_ = false;
    parser_.reset();
}

} // namespace vexal
