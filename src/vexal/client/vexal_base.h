#pragma once

#include "vexal/connection/native_link.h"
#include "vexal/handler/eventius.h"
#include "vexal/jid/jabber_id.h"
#include "vexal/sasl/sasl_negotiation_host.h"
#include "vexal/stanza/packet.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace vexal {

class FeatureMechanisms;
class Log;
class SASL;
class Session;
class StreamFeatures;
class Transport;

// The client object of one account: builds its transport, negotiates the
// stream each time the server offers features, and turns received messages
// and presences into events. Reused for every reconnection.
class VexalBase : public SASLNegotiationHost {
public:
    // A stream feature this client negotiates: true when it was processed.
    using FeatureHandler = std::function<QCoro::Task<bool>(const StreamFeatures &)>;

    // Throws what the transport throws (native library missing) or
    // JabberIDException for a bad JID. `linkFactory` replaces the native
    // transport (tests).
    VexalBase(const QString &host, const QString &storagePath, const QString &jid, Log *logger,
              NativeLinkFactory linkFactory = {});
    ~VexalBase() override;

    VexalBase(const VexalBase &) = delete;
    VexalBase &operator=(const VexalBase &) = delete;

    Transport &connect();
    QCoro::Task<void> disconnect();
    // Closes the stream cleanly, waiting at most `limit` (Transport::closeStream).
    QCoro::Task<void> closeStream(std::chrono::milliseconds limit);
    // Forgets the account's stream-management state, here and in the store,
    // with the stanzas kept for resending: the next connection starts a new
    // stream instead of resuming this one. For a stream that ended for good;
    // call it once the connection is down. Throws DatabaseException when the
    // store cannot be opened or written.
    QCoro::Task<void> forgetStreamManagement();
    void send(PacketPtr packet) override;
    Eventius::Unsubscribe addEventHandler(const QString &name, Eventius::Listener listener);

    Transport &transport() noexcept { return *transport_; }
    const JabberID &requestedJid() const noexcept { return requestedJid_; }
    QString password() const { return credentials_.value(QStringLiteral("password")); }
    const std::shared_ptr<Session> &session() const noexcept { return session_; }
    // The SASL mechanism of the last authentication attempt, or "".
    QString authenticationMechanism() const;

    // Registers a feature unless one of that name is registered already.
    void registerFeature(const QString &name, FeatureHandler handler, int priority, bool restart);
    // Feature names in the order they are negotiated.
    QStringList featureOrder() const;

    // SASLNegotiationHost
    bool isAuthenticated() const override;
    void markAuthenticated() override;
    SASLCredentialSource credentialSource() const override;
    void storeCredentials(const SASLCredentials &credentials) override;
    void restartStream() override;
    void disconnect(bool consume) override;
    void failedAuthentication(const QString &text) override;

protected:
    void setCredential(const QString &name, const QString &value) { credentials_.insert(name, value); }
    QCoro::Task<void> handleStreamFeatures(PacketPtr packet);
    void clearFeatures();
    void registerNegotiationHandlers();
    void registerSessionHandlers();
    FeatureMechanisms &featureMechanisms() noexcept { return *featureMechanisms_; }
    Eventius eventBus();
    void createFeatureMechanisms();
    void markNegotiated(const QString &feature) { supported_.insert(feature); }

private:
    struct Feature {
        FeatureHandler handler;
        bool restart = false;
    };

    void onConnectionLost();
    void handleMessage(const PacketPtr &packet);
    void handlePresence(const PacketPtr &packet);
    void startStream(const QHash<QString, QString> &attributes);
    void addHandler(const QString &name, const QString &packetName, std::function<void(const PacketPtr &)> callback);

    JabberID requestedJid_;
    Log *logger_;
    std::unique_ptr<Transport> transport_;
    SASLCredentials credentials_;
    QHash<QString, Feature> features_;
    std::vector<std::pair<int, QString>> featureOrder_;
    // Negotiated on the current connection ("starttls", "mechanisms").
    QSet<QString> supported_;
    std::shared_ptr<Session> session_;
    std::unique_ptr<SASL> sasl_;
    std::unique_ptr<FeatureMechanisms> featureMechanisms_;
    std::vector<QString> handlerNames_;
    std::vector<Eventius::Unsubscribe> subscriptions_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

} // namespace vexal
