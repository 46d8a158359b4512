// Construction, connection, the session gate, reconnection and addresses.
#include "data/network/xmpp_service.h"

#include "build_settings.h"
#include "data/local/chat_database.h"
#include "data/network/message_crypto.h"
#include "data/network/xmpp_jid.h"
#include "vexal/client/vexal.h"
#include "vexal/log/log.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/transport/transport.h"

#include <QNetworkAccessManager>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace ostrel {

namespace {

QString freshId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// An already finished completion, used as the starting value of the task members so that waiting
// on one before any work has started returns at once.
vexal::Completion<bool> completed() {
    vexal::Completion<bool> done;
    done.complete(true);
    return done;
}

QString ownBareOf(const QString &jid) {
    try {
        return vexal::JabberID(jid).bare();
    } catch (...) {
        return bare(jid);
    }
}

} // namespace

// ownBareOf reads the member jid_, not the parameter, which has been moved from by then. That
// relies on jid_ being declared before ownBareJid_ in the class.
XmppService::XmppService(ChatDatabase &database, QString host, QString dataDir, QString jid,
                         std::optional<QString> recoveryCode, MessageCrypto &pgp, QString password,
                         XmppServiceOptions options)
    : database_(database), host_(std::move(host)), dataDir_(std::move(dataDir)), jid_(std::move(jid)),
      password_(std::move(password)), recoveryCode_(std::move(recoveryCode)), pgp_(pgp), options_(std::move(options)),
      ownBareJid_(ownBareOf(jid_)), ownKeyTask_(completed()), hydrateTask_(completed()) {
    // The missing options are filled in here once, so later code calls the timer factory and the
    // clock without checking them.
    if (!options_.timerFactory)
        options_.timerFactory = &makeEventLoopTimer;
    if (!options_.monotonicMs) {
        options_.monotonicMs = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
    }
    if (options_.uploadService.isEmpty())
        options_.uploadService = BuildSettings::uploadService();
    // The first message to arrive has no predecessor, so the turn it waits for is finished from
    // the start.
    lastArrivalTurn_.complete({});
    // pgp_ is only referenced, not owned, so the callback checks lifetime_ before using the
    // service, and the destructor takes the listener off again.
    pgp_.setKeyBackupListener([this, alive = std::weak_ptr<int>(lifetime_)](const QString &code) {
        if (!alive.expired())
            state_.add(XmppEvent{.type = XmppEventType::keyBackupRequired, .body = code});
    });
}

// Expiring lifetime_ early makes detached coroutines that resume later leave without touching
// members. The handlers are unsubscribed in the body, while client_ still exists.
XmppService::~XmppService() {
    pgp_.setKeyBackupListener({});
    lifetime_.reset();
    _cancelReconnect();
    _cancelComposingTimers();
    for (auto &unsubscribe : subscriptions_)
        unsubscribe();
}

qint64 XmppService::_monotonicNow() const { return options_.monotonicMs(); }

QString XmppService::normalizeJid(const QString &input) const { return ostrel::normalizeJid(input, ownBareJid_); }

// Both sides are bare, so any resource of the account counts as self, and so does its name typed
// without a domain.
bool XmppService::isSelf(const QString &jid) const { return normalizeJid(jid) == ownBareJid_; }

void XmppService::setActiveConversation(const std::optional<QString> &jid) {
    if (jid)
        activeConversation_ = normalizeJid(*jid);
    else
        activeConversation_.reset();
}

// Runs its body once per service: later connects reuse the same client, handlers and resource.
// Each handler checks lifetime_, and a payload of an unexpected type gives a null any_cast and is
// ignored.
void XmppService::_initialize() {
    if (initialized_)
        return;
    // The first eight characters of a fresh UUID become the resource, which keeps this client
    // apart from the account's other connected clients.
    const QString fullJid = jid_ + u'/' + freshId().left(8);
    logger_ = std::make_unique<vexal::Log>();
    client_ = std::make_unique<vexal::Vexal>(host_, dataDir_, fullJid, logger_.get(), password_, options_.linkFactory);
    initialized_ = true;
    const std::weak_ptr<int> alive = lifetime_;
    subscriptions_.push_back(client_->addEventHandler(QStringLiteral("streamNegotiated"), [this, alive](const std::any &) {
        if (!alive.expired())
            _onStreamNegotiated();
    }));
    subscriptions_.push_back(client_->addEventHandler(QStringLiteral("state"), [this, alive](const std::any &data) {
        if (const auto *state = std::any_cast<vexal::TransportState>(&data); state && !alive.expired())
            _onTransportState(*state);
    }));
    // A failed connection attempt is reported only by this event when the
    // native link never opened; without it a failed reconnect would end the retries.
    subscriptions_.push_back(client_->addEventHandler(QStringLiteral("connectionFailure"), [this, alive](const std::any &) {
        if (!alive.expired())
            _onTransportState(vexal::TransportState::connectionFailure);
    }));
    subscriptions_.push_back(client_->addEventHandler(QStringLiteral("failedAuthentication"), [this, alive](const std::any &) {
        if (alive.expired())
            return;
        recovering_ = false; // a refused login is not retried
        state_.add(XmppEvent{.type = XmppEventType::authFailed});
    }));
    subscriptions_.push_back(client_->addEventHandler(QStringLiteral("message"), [this, alive](const std::any &data) {
        if (const auto *message = std::any_cast<std::shared_ptr<vexal::Message>>(&data); message && !alive.expired())
            _onMessage(*message);
    }));
    subscriptions_.push_back(client_->addEventHandler(QStringLiteral("presence"), [this, alive](const std::any &data) {
        if (const auto *presence = std::any_cast<std::shared_ptr<vexal::Presence>>(&data); presence && !alive.expired())
            _onPresence(*presence);
    }));
}

// Starts from a clean slate: the gate is closed, the backoff is back at zero and a new hydrate
// completion replaces the finished one. Anyone still waiting on the old completion holds a copy of
// it.
void XmppService::connect() {
    _initialize();
    _setSessionReady(false);
    reconnectAttempt_ = 0;
    recovering_ = false;
    hydrateTask_ = vexal::Completion<bool>();
    _hydrateLocalCrypto();
    state_.add(XmppEvent{.type = XmppEventType::reconnecting});
    _connectClient();
}

void XmppService::_connectClient() {
    if (!client_)
        return;
    // Set before the call, so that a failure reported while connect() is still running is not
    // dropped by _onTransportState.
    attemptLive_ = true;
    try {
        client_->connect();
    } catch (const std::exception &error) {
        vexal::Log::current().error(QStringLiteral("[reconnect] connect failed: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> XmppService::_hydrateLocalCrypto() {
    // Copies of a completion share their state. The local copy finishes this run's task even if a
    // later connect() has replaced the member meanwhile.
    auto done = hydrateTask_;
    const std::weak_ptr<int> alive = lifetime_;
    try {
        if (pgp_.isAvailable()) {
            auto preloading = pgp_.preloadPeerKeys();
            co_await std::move(preloading);
            if (alive.expired())
                co_return;
            auto checking = pgp_.hasLocalKey(ownBareJid_);
            // The lifetime check comes after the wait, because the service may have gone while the
            // answer was pending. Without a local key, ensureKey is not called here.
            if (co_await std::move(checking) && !alive.expired()) {
                auto ensuring = pgp_.ensureKey(ownBareJid_, password_);
                co_await std::move(ensuring);
            }
        }
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[openpgp] local hydrate failed: ") + QString::fromUtf8(error.what()));
    }
    // Reached after a logged failure too, so that waiters are released rather than held for good.
    done.complete(true);
}

void XmppService::_setSessionReady(bool ready) {
    sessionReady_ = ready;
    if (ready) {
        sessionGate_.complete(true);
        return;
    }
    // A completion can finish only once, so a used gate is replaced. One that is still open is
    // kept, and senders already waiting on it carry over to the next successful session.
    if (sessionGate_.isCompleted())
        sessionGate_ = vexal::Completion<bool>();
    sentIds_.clear();
}

QCoro::Task<> XmppService::_waitUntilSession() {
    if (sessionReady_)
        co_return;
    // Waits on a copy, since _setSessionReady may replace the member. The caller has to check
    // lifetime_ itself before using the service afterwards.
    auto gate = sessionGate_;
    co_await gate;
}

void XmppService::_sendRaw(const QString &xml) {
    if (client_)
        client_->transport().sendRaw(xml);
}

void XmppService::_sendStanza(const QString &xml) {
    if (!client_)
        return;
    client_->send(std::make_shared<vexal::Message>(vexal::Message::fromString(xml)));
}

// Sent after each negotiation, because carbons are enabled per session. The reply is not awaited.
void XmppService::_enableCarbons() {
    _sendRaw(QStringLiteral("<iq type=\"set\" id=\"") + freshId()
             + QStringLiteral("\"><enable xmlns=\"urn:xmpp:carbons:2\"/></iq>"));
}

// Opens the gate and ends any recovery before the session's first stanzas go out. The backoff
// counter returns to zero here, so the next loss starts again with the shortest delay.
void XmppService::_onStreamNegotiated() {
    _setSessionReady(true);
    reconnectAttempt_ = 0;
    recovering_ = false;
    attemptLive_ = true;
    _sendRaw(QStringLiteral("<presence/>"));
    _enableCarbons();
    _bootstrapSubscriptions();
    state_.add(XmppEvent{.type = XmppEventType::connected});
    // The new completion must be in place before the two calls below: _initializeOwnKey finishes
    // it and _afterNegotiation waits on it. Left as the old finished one, pending messages would
    // go out before the key work was done.
    ownKeyTask_ = vexal::Completion<bool>();
    _initializeOwnKey();
    _afterNegotiation();
}

QCoro::Task<> XmppService::_initializeOwnKey() {
    auto done = ownKeyTask_;
    try {
        auto initializing = pgp_.initializeOwnKey(ownBareJid_, password_, recoveryCode_, *this);
        co_await std::move(initializing);
    } catch (const std::exception &error) {
        vexal::Log::current().warning(QStringLiteral("[openpgp] own key initialisation failed: ")
                                      + QString::fromUtf8(error.what()));
    }
    // Uses only the local copy, so it is valid even if the service ended during the wait. Failure
    // completes it as well, so a key problem does not hold back pending messages and history.
    done.complete(true);
}

// Runs strictly in order: own key settled, then pending messages flushed, then history synced. The
// service may end during any wait, so lifetime_ is checked before the next step uses it.
QCoro::Task<> XmppService::_afterNegotiation() {
    const std::weak_ptr<int> alive = lifetime_;
    auto ownKey = ownKeyTask_;
    co_await ownKey;
    if (alive.expired())
        co_return;
    auto flushing = _flushPending();
    co_await std::move(flushing);
    if (alive.expired())
        co_return;
    auto syncing = _syncHistory();
    co_await std::move(syncing);
}

// Turns a lost or failed connection into one disconnected event and, where a session is to be
// restored, a scheduled reconnect. Other transport states are ignored.
void XmppService::_onTransportState(vexal::TransportState state) {
    using vexal::TransportState;
    if (state != TransportState::disconnected && state != TransportState::connectionFailure)
        return;
    // The first report of a loss clears the flag, so a second report of the same loss neither
    // publishes another event nor advances the backoff.
    if (!attemptLive_)
        return;
    attemptLive_ = false;
    state_.add(XmppEvent{.type = XmppEventType::disconnected});
    _cancelComposingTimers();
    database_.clearStaleComposing();
    // Read before _setSessionReady(false) overwrites it.
    const bool wasReady = sessionReady_;
    _setSessionReady(false);
    // A first attempt that never reached a ready session ends here: the disconnected event is out
    // and no retry follows.
    if (!wasReady && !recovering_)
        return;
    if (state == TransportState::disconnected && resumeTime_ && _monotonicNow() - *resumeTime_ < 3000) {
        // The resume's own attempt is under way; its failure must still count.
        attemptLive_ = true;
        return;
    }
    _scheduleReconnect();
}

void XmppService::_cancelReconnect() {
    if (reconnectTimer_)
        reconnectTimer_->cancel();
    reconnectTimer_.reset();
}

// Replaces any waiting timer, so at most one attempt is scheduled. Setting recovering_ is what
// lets the failure of that attempt lead back here.
void XmppService::_scheduleReconnect() {
    _cancelReconnect();
    recovering_ = true;
    const qint64 n = reconnectAttempt_;
    reconnectAttempt_ = n + 1;
    const qint64 exponent = std::min<qint64>(std::max<qint64>(n, 0), 6);
    // Doubles from two seconds up to the cap: attempts 0 to 3 wait 2000, 4000, 8000 and 16000 ms,
    // and attempt 4 would wait 32000 but is held at 30000. The exponent limit keeps the shift
    // small however long the outage lasts.
    const qint64 delay = std::clamp<qint64>(2000LL << exponent, 2000, 30000);
    state_.add(XmppEvent{.type = XmppEventType::reconnecting});
    reconnectTimer_ = options_.timerFactory();
    // The callback uses the service without a lifetime check, which relies on the destructor
    // cancelling the timer.
    reconnectTimer_->start(std::chrono::milliseconds(delay), [this, n, delay] {
        vexal::Log::current().info(QStringLiteral("[reconnect] attempt %1 after %2ms").arg(n).arg(delay));
        _connectClient();
    });
}

void XmppService::retryConnect() {
    // Drops the waiting automatic attempt, so it cannot fire on top of this one.
    _cancelReconnect();
    reconnectAttempt_ = 0;
    recovering_ = false;
    state_.add(XmppEvent{.type = XmppEventType::reconnecting});
    _connectClient();
}

void XmppService::onSystemResume() {
    // Without a ready session there is nothing to renew, and a reconnect already scheduled keeps
    // its own timer.
    if (!sessionReady_)
        return;
    const qint64 now = _monotonicNow();
    // Merges repeated wake-up signals: after one handled at 5000 ms, another at 6500 is ignored
    // and one at 7000 is handled.
    if (lastResume_ && now - *lastResume_ < 2000)
        return;
    lastResume_ = now;
    resumeTime_ = now;
    _cancelReconnect();
    reconnectAttempt_ = 0;
    state_.add(XmppEvent{.type = XmppEventType::reconnecting});
    vexal::Log::current().info(QStringLiteral("[reconnect] system resume — reconnect now"));
    _connectClient();
}

// The session and recovery flags are cleared before hanging up. Otherwise the resulting
// disconnected state would look like a lost session and schedule a reconnect.
QCoro::Task<> XmppService::disconnect() {
    _cancelReconnect();
    reconnectAttempt_ = 0;
    recovering_ = false;
    _setSessionReady(false);
    _cancelComposingTimers();
    if (initialized_ && client_) {
        auto disconnecting = client_->disconnect();
        co_await std::move(disconnecting);
    }
}

QCoro::Task<> XmppService::signOut() {
    // Taken before the flag is cleared below; it decides whether there is a live stream to say
    // goodbye on.
    const bool wasReady = sessionReady_;
    // Nothing may bring the session back while it ends.
    _cancelReconnect();
    reconnectAttempt_ = 0;
    recovering_ = false;
    _setSessionReady(false);
    _cancelComposingTimers();
    const std::weak_ptr<int> alive = lifetime_;
    if (initialized_ && client_) {
        if (wasReady) {
            // Contacts see the user leave now rather than when the server
            // gives up waiting for a resumption.
            _sendRaw(QStringLiteral("<presence type=\"unavailable\"/>"));
            try {
                auto closing = client_->closeStream(signOutCloseLimit);
                co_await std::move(closing);
            } catch (const std::exception &error) {
                vexal::Log::current().warning(QStringLiteral("[signOut] stream close failed: ")
                                              + QString::fromUtf8(error.what()));
            }
            if (alive.expired())
                co_return;
        }
        // Also runs without a ready session or after a failed close, since state kept from an
        // earlier session could otherwise be resumed at the next start.
        try {
            auto forgetting = client_->forgetStreamManagement();
            co_await std::move(forgetting);
        } catch (const std::exception &error) {
            vexal::Log::current().warning(QStringLiteral("[signOut] stream state not forgotten: ")
                                          + QString::fromUtf8(error.what()));
        }
        if (alive.expired())
            co_return;
    }
    // Repeats the resets above, which is harmless, and then hangs up.
    auto disconnecting = disconnect();
    co_await std::move(disconnecting);
}

void XmppService::_cancelComposingTimers() {
    // The timers are shared pointers, so emptying the map might not destroy them. Each is
    // cancelled first to keep its callback from firing later.
    for (const auto &timer : std::as_const(composingTimers_))
        timer->cancel();
    composingTimers_.clear();
}

} // namespace ostrel
