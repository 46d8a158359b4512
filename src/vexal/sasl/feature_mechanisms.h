#pragma once

#include "vexal/sasl/sasl.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace vexal {

class Mechanism;
class SASLChallenge;
class SASLFailure;
class SASLMechanisms;
class SASLNegotiationHost;
class SASLSuccess;

// The "mechanisms" stream feature: picks the best mechanism, runs its
// exchange with the server, and moves on to the next one when it fails.
// Offered and failed mechanisms are remembered across connections of the
// same client; a success forgets the failures.
class FeatureMechanisms {
public:
    // `sasl` and `host` must outlive this object.
    FeatureMechanisms(SASLNegotiationHost &host, SASL &sasl);

    void setCredentialsCallback(SASL::CredentialsCallback callback) { credentialsCallback_ = std::move(callback); }
    void setSecurityCallback(SASL::SecurityCallback callback) { securityCallback_ = std::move(callback); }

    // The feature handler, given the mechanisms of a stream:features (none
    // when it carries none). True when an "auth" was sent: the stream
    // restarts once the server accepts it.
    bool handleSASLAuth(const std::optional<SASLMechanisms> &mechanisms);
    // Router handlers for "sasl:challenge", "sasl:success" and "sasl:failure".
    void handleChallenge(const SASLChallenge &challenge);
    // For SCRAM the success must carry the server's signature.
    void handleSuccess(const SASLSuccess &success);
    bool handleFailure(const SASLFailure &failure);

    // Chooses among the offered mechanisms that have not failed and sends its
    // "auth". False when nothing could be sent.
    bool sendAuthentication();
    // Counts the current mechanism as failed and tries the next one.
    bool processFailure(const SASLFailure *failure);

    const QStringList &offered() const noexcept { return offered_; }
    const QStringList &attempted() const noexcept { return attempted_; }
    const std::shared_ptr<Mechanism> &currentMechanism() const noexcept { return mechanism_; }

private:
    SASL::CredentialsCallback credentialsCallback() const;
    void abandonExchange();

    SASLNegotiationHost &host_;
    SASL &sasl_;
    QStringList offered_;
    QStringList attempted_;
    std::shared_ptr<Mechanism> mechanism_;
    SASL::CredentialsCallback credentialsCallback_;
    SASL::SecurityCallback securityCallback_ = SASL::defaultSecurityCallback();
};

} // namespace vexal
