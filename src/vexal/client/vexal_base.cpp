/*
 * Connects the transport, the shared packet router and the login state of one client. Incoming
 * packets reach the callbacks registered here, which pass them to the SASL or session objects or
 * re-emit them as transport events. Each StreamFeatures packet creates a new session and runs the
 * registered features in priority order: login first, and after the stream restart stream
 * management or binding. `supported_` remembers across that restart that login succeeded, and is
 * cleared when the connection is lost. createFeatureMechanisms() has to run before a SASL packet
 * arrives, because the callbacks use the object it creates.
 */
#include "vexal/client/vexal_base.h"

#include "vexal/client/session.h"
#include "vexal/client/sm_answer.h"
#include "vexal/client/stream_features.h"
#include "vexal/connection/transport_state.h"
#include "vexal/database/database_controller.h"
#include "vexal/handler/handler.h"
#include "vexal/handler/router.h"
#include "vexal/log/log.h"
#include "vexal/plugins/pubsub/pubsub.h"
#include "vexal/sasl/feature_mechanisms.h"
#include "vexal/sasl/mechanism.h"
#include "vexal/sasl/sasl.h"
#include "vexal/sasl/sasl_challenge.h"
#include "vexal/sasl/sasl_failure.h"
#include "vexal/sasl/sasl_success.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"
#include "vexal/transport/transport.h"

#include <algorithm>

namespace vexal {

VexalBase::VexalBase(const QString &host, const QString &storagePath, const QString &jid, Log *logger,
                     NativeLinkFactory linkFactory)
    : requestedJid_(jid), logger_(logger) {
    transport_ = std::make_unique<Transport>(host, JabberID(jid), storagePath, std::move(linkFactory));
    transport_->setStartStreamHandler([this](const QHash<QString, QString> &attributes) { startStream(attributes); });
    registerNegotiationHandlers();
    // Login belongs to a connection, so both end states clear it; the next connection's first
    // feature list is then handled as unauthenticated.
    subscriptions_.push_back(transport_->addEventHandler(QStringLiteral("state"), [this](const std::any &data) {
        const auto *state = std::any_cast<TransportState>(&data);
        if (state && (*state == TransportState::disconnected || *state == TransportState::killed))
            onConnectionLost();
    }));
}

VexalBase::~VexalBase() {
    // Expires the weak reference held by a suspended handleStreamFeatures(), which then returns
    // without touching this object.
    lifetime_.reset();
    // The router is shared and its callbacks capture `this`; passing the transport limits removal
    // to this client's handlers of the same name.
    for (const auto &name : handlerNames_)
        Router::instance().removeHandler(name, transport_.get());
    for (const auto &unsubscribe : subscriptions_)
        unsubscribe();
}

// The transport is the owner key that the destructor uses for removal, so a handler must be added
// through here or have its name recorded by hand, as registerNegotiationHandlers() does for
// PubSub.
void VexalBase::addHandler(const QString &name, const QString &packetName,
                           std::function<void(const PacketPtr &)> callback) {
    Handler handler(name, std::move(callback));
    handler.packet(packetName);
    handler.owner(transport_.get());
    Router::instance().addHandler(std::move(handler));
    if (std::find(handlerNames_.begin(), handlerNames_.end(), name) == handlerNames_.end())
        handlerNames_.push_back(name);
}

void VexalBase::registerNegotiationHandlers() {
    // Event items of PEP go to the bus before the general message handler.
    Handler pubsub(PubSub::handlerName(), [this](const PacketPtr &packet) {
        if (const auto *message = dynamic_cast<const Message *>(packet.get())) {
            Eventius events = eventBus();
            PubSub::deliver(*message, events);
        }
    });
    pubsub.descendant();
    pubsub.owner(transport_.get());
    Router::instance().addHandler(std::move(pubsub));
    handlerNames_.push_back(PubSub::handlerName());

    addHandler(QStringLiteral("Presence"), QStringLiteral("presence"), [this](const PacketPtr &packet) { handlePresence(packet); });
    addHandler(QStringLiteral("IM"), QStringLiteral("message"), [this](const PacketPtr &packet) { handleMessage(packet); });
    addHandler(QStringLiteral("Stream Error"), QStringLiteral("stream_error"), [](const PacketPtr &) {});
}

// The callbacks look at `session_` when they run instead of capturing a session, because each
// feature list replaces it and before the first one there is none.
void VexalBase::registerSessionHandlers() {
    subscriptions_.push_back(transport_->addEventHandler(QStringLiteral("startSession"), [this](const std::any &) {
        if (session_)
            session_->setEnabled(true);
    }));
    subscriptions_.push_back(transport_->addEventHandler(QStringLiteral("endSession"), [this](const std::any &) {
        if (session_)
            session_->clearSession();
    }));
    subscriptions_.push_back(transport_->addEventHandler(QStringLiteral("increaseHandled"), [this](const std::any &) {
        if (session_)
            session_->increaseInbound(session_->jidKey());
    }));
    addHandler(QStringLiteral("Stream Features"), QStringLiteral("stream:features"), [this](const PacketPtr &packet) {
        handleStreamFeatures(packet);
    });
    addHandler(QStringLiteral("SASL Challenge"), QStringLiteral("sasl:challenge"), [this](const PacketPtr &packet) {
        if (const auto *challenge = dynamic_cast<const SASLChallenge *>(packet.get()))
            featureMechanisms_->handleChallenge(*challenge);
    });
    addHandler(QStringLiteral("SASL Success"), QStringLiteral("sasl:success"), [this](const PacketPtr &packet) {
        if (const auto *success = dynamic_cast<const SASLSuccess *>(packet.get()))
            featureMechanisms_->handleSuccess(*success);
    });
    addHandler(QStringLiteral("SASL Failure"), QStringLiteral("sasl:failure"), [this](const PacketPtr &packet) {
        if (const auto *failure = dynamic_cast<const SASLFailure *>(packet.get()))
            featureMechanisms_->handleFailure(*failure);
    });
    addHandler(QStringLiteral("SM Request"), QStringLiteral("sm:request"), [this](const PacketPtr &) {
        if (session_)
            session_->sendAnswer(session_->jidKey());
    });
    addHandler(QStringLiteral("SM Answer"), QStringLiteral("sm:answer"), [this](const PacketPtr &packet) {
        if (const auto *answer = dynamic_cast<const SMAnswer *>(packet.get()); answer && session_)
            session_->handleAnswer(*answer, session_->jidKey());
    });
}

void VexalBase::createFeatureMechanisms() {
    // The mechanisms object was built with a reference to the old SASL object, so it is destroyed
    // before that one is replaced.
    featureMechanisms_.reset();
    sasl_ = std::make_unique<SASL>(requestedJid_.domain());
    featureMechanisms_ = std::make_unique<FeatureMechanisms>(*this, *sasl_);
}

Eventius VexalBase::eventBus() { return transport_->events(); }

Transport &VexalBase::connect() {
    transport_->connect();
    return *transport_;
}

QCoro::Task<void> VexalBase::disconnect() {
    auto disconnecting = transport_->disconnect(true);
    co_await std::move(disconnecting);
}

QCoro::Task<void> VexalBase::closeStream(std::chrono::milliseconds limit) {
    auto closing = transport_->closeStream(limit);
    co_await std::move(closing);
}

QCoro::Task<void> VexalBase::forgetStreamManagement() {
    const QString key = session_ ? session_->jidKey() : requestedJid_.bare();
    // Nothing counts or stores anything for this stream any more.
    transport_->emit(QStringLiteral("endSession"));
    DatabaseController &store = transport_->database();
    auto opening = store.initialize();
    co_await std::move(opening);
    auto forgetting = store.deleteFromSMBox(key);
    co_await std::move(forgetting);
    // Resumption also looks under the full JID.
    const QString fullJid = transport_->jid().full();
    // Skipped when the full JID is empty or was already covered by `key`.
    if (!fullJid.isEmpty() && fullJid != key) {
        auto forgettingFull = store.deleteFromSMBox(fullJid);
        co_await std::move(forgettingFull);
    }
    auto clearing = store.clearUnackeds();
    co_await std::move(clearing);
}

void VexalBase::send(PacketPtr packet) { transport_->send(std::move(packet)); }

Eventius::Unsubscribe VexalBase::addEventHandler(const QString &name, Eventius::Listener listener) {
    return transport_->addEventHandler(name, std::move(listener));
}

void VexalBase::clearFeatures() {
    features_.clear();
    featureOrder_.clear();
}

// The first registration of a name wins, which lets handleStreamFeatures() call this for every
// packet without piling up entries.
void VexalBase::registerFeature(const QString &name, FeatureHandler handler, int priority, bool restart) {
    if (features_.contains(name))
        return;
    features_.insert(name, Feature{std::move(handler), restart});
    // upper_bound places a new entry after those of equal priority. With 10, 50 and 150 present,
    // 100 goes in before 150, so `sm` runs ahead of `bind` although it is registered later.
    const auto at = std::upper_bound(featureOrder_.begin(), featureOrder_.end(), priority,
                                     [](int value, const std::pair<int, QString> &entry) { return value < entry.first; });
    featureOrder_.insert(at, {priority, name});
}

QStringList VexalBase::featureOrder() const {
    QStringList names;
    for (const auto &[priority, name] : featureOrder_)
        names.append(name);
    return names;
}

void VexalBase::startStream(const QHash<QString, QString> &attributes) {
    // A missing attribute reads as an empty string, so it counts as legacy just like an empty
    // version; XMPP 1.0 streams state one.
    if (attributes.value(QStringLiteral("version")).isEmpty())
        transport_->emit(QStringLiteral("legacyProtocol"));
}

QCoro::Task<void> VexalBase::handleStreamFeatures(PacketPtr packet) {
    const auto features = std::dynamic_pointer_cast<StreamFeatures>(packet);
    if (!features)
        co_return;
    // Features may suspend for a while, and this object may be destroyed or get a newer feature
    // list in the meantime; `alive` and `session` detect the two cases.
    const std::weak_ptr<int> alive = lifetime_;
    session_ = std::make_shared<Session>(*transport_, *features);
    const auto session = session_;

    if (supported_.contains(QStringLiteral("mechanisms"))) {
        // A `bind` entry added for one list stays for later ones. Its handler therefore asks again
        // whether the list at hand offers `sm`: if a reconnection does, it returns false and
        // leaves binding to the `sm` handler.
        if (!features->streamManagement)
            registerFeature(
                QStringLiteral("bind"),
                [this](const StreamFeatures &offered) -> QCoro::Task<bool> {
                    // With stream management, binding belongs to enabling it
                    // (and a resumed stream must not bind again).
                    if (offered.streamManagement)
                        co_return false;
                    // The local copy keeps the session alive while bind() is suspended, even if
                    // `session_` is replaced.
                    const auto current = session_;
                    co_return co_await current->bind();
                },
                150, false);
        registerFeature(
            QStringLiteral("sm"),
            [this](const StreamFeatures &) -> QCoro::Task<bool> {
                const auto current = session_;
                co_return co_await current->negotiateStreamManagement();
            },
            100, false);
    }

    const auto order = featureOrder_;
    for (const auto &[priority, name] : order) {
        // Only what the server offers in this very packet is negotiated.
        if (!features->announces(name))
            continue;
        // Taken as a copy: the handler is a lambda coroutine whose captures live in the closure,
        // which has to outlast the co_await even if the map changes.
        const Feature feature = features_.value(name);
        if (!feature.handler)
            continue;
        const bool processed = co_await feature.handler(*features);
        // The lifetime test must come first, since `session_` may be read only while this object
        // exists. A replaced session means a newer list is being handled, so this run stops
        // without announcing the end.
        if (alive.expired() || session_ != session)
            co_return;
        // The restarted stream brings its own feature list, so the rest of this one is dropped and
        // `streamNegotiated` is not sent.
        if (processed && feature.restart) {
            Log::current().info(QStringLiteral("Feature %1 processed successfully, stream will restart").arg(name));
            co_return;
        }
        if (processed)
            Log::current().info(QStringLiteral("Feature %1 processed successfully").arg(name));
    }
    Log::current().info(QStringLiteral("Finished processing stream features."));
    transport_->emit(QStringLiteral("streamNegotiated"));
}

void VexalBase::handleMessage(const PacketPtr &packet) {
    auto message = std::dynamic_pointer_cast<Message>(packet);
    if (!message)
        return;
    // A message without a usable recipient is taken as addressed to this client, so listeners find
    // `to` filled in.
    if (!message->to || message->to->bare().isEmpty())
        message->to = transport_->jid();
    transport_->emit(QStringLiteral("message"), message);
}

// A `subscribed` presence raises three events: `presence`, `presence_subscribed` without data, and
// `changed_subscription`. One without a type, as for plain availability, raises only the first.
void VexalBase::handlePresence(const PacketPtr &packet) {
    const auto presence = std::dynamic_pointer_cast<Presence>(packet);
    if (!presence)
        return;
    transport_->emit(QStringLiteral("presence"), presence);
    const QString type = presence->type.value_or(QString());
    if (!type.isEmpty())
        transport_->emit(QStringLiteral("presence_") + type);
    if (type == u"subscribe" || type == u"subscribed" || type == u"unsubscribe" || type == u"unsubscribed")
        transport_->emit(QStringLiteral("changed_subscription"), presence);
}

QString VexalBase::authenticationMechanism() const {
    const auto &mechanism = featureMechanisms_ ? featureMechanisms_->currentMechanism() : nullptr;
    return mechanism ? mechanism->name() : QString();
}

// The same entry decides in handleStreamFeatures() whether `bind` and `sm` get registered.
bool VexalBase::isAuthenticated() const { return supported_.contains(QStringLiteral("mechanisms")); }

void VexalBase::markAuthenticated() { supported_.insert(QStringLiteral("mechanisms")); }

SASLCredentialSource VexalBase::credentialSource() const {
    SASLCredentialSource source;
    source.stored = credentials_;
    source.requestedLocalpart = requestedJid_.node();
    source.requestedBareJid = requestedJid_.bare();
    source.requestedDomain = requestedJid_.domain();
    source.serviceName = transport_->connection().serviceName();
    return source;
}

void VexalBase::storeCredentials(const SASLCredentials &credentials) { credentials_ = credentials; }

// Sends the opening header again over the existing connection, which makes the server begin a new
// stream after login.
void VexalBase::restartStream() { transport_->sendRaw(transport_->streamHeader()); }

// Starts the disconnect without waiting for it; the overload without arguments awaits the result.
void VexalBase::disconnect(bool consume) { transport_->disconnect(consume); }

void VexalBase::failedAuthentication(const QString &text) {
    transport_->emit(QStringLiteral("failedAuthentication"), text);
}

void VexalBase::onConnectionLost() { supported_.clear(); }

} // namespace vexal
