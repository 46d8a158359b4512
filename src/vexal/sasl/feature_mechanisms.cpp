/*
 * Drives the SASL login through the host: choose a mechanism, send its first message, answer
 * challenges, then restart the stream on success or try another mechanism on failure. The lists
 * offered_ and attempted_ and the current mechanism_ carry the state between calls.
 * sendAuthentication and processFailure call each other; this ends because each failed name enters
 * attempted_ and is filtered from offered_ before the next choice. Challenges and successes are
 * handled by the mechanism chosen last, so handleSASLAuth has to come first.
 */
#include "vexal/sasl/feature_mechanisms.h"

#include "vexal/log/log.h"
#include "vexal/sasl/mechanism.h"
#include "vexal/sasl/sasl_auth.h"
#include "vexal/sasl/sasl_base64.h"
#include "vexal/sasl/sasl_challenge.h"
#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/sasl_failure.h"
#include "vexal/sasl/sasl_mechanisms.h"
#include "vexal/sasl/sasl_negotiation_host.h"
#include "vexal/sasl/sasl_response.h"
#include "vexal/sasl/sasl_success.h"

namespace vexal {

FeatureMechanisms::FeatureMechanisms(SASLNegotiationHost &host, SASL &sasl) : host_(host), sasl_(sasl) {}

SASL::CredentialsCallback FeatureMechanisms::credentialsCallback() const {
    if (credentialsCallback_)
        return credentialsCallback_;
    // Built anew for each choice, so it works from the credential source the host returns at that
    // moment.
    return SASL::defaultCredentialsCallback(host_.credentialSource());
}

bool FeatureMechanisms::handleSASLAuth(const std::optional<SASLMechanisms> &mechanisms) {
    if (host_.isAuthenticated())
        return false;
    // Without a mechanisms element the names remembered from before are still tried.
    if (mechanisms) {
        for (const QString &name : mechanisms->mechanisms) {
            if (!offered_.contains(name))
                offered_.append(name);
        }
    }
    return sendAuthentication();
}

bool FeatureMechanisms::sendAuthentication() {
    // Needed on each pass because handleSASLAuth may have put failed names back when the server
    // offered them again.
    offered_.removeIf([this](const QString &name) { return attempted_.contains(name); });

    try {
        mechanism_ = sasl_.choose(offered_, credentialsCallback(), securityCallback_);
    } catch (const SASLException &error) {
        // Recognized by the message text, so that wording matters here. Since choose threw,
        // mechanism_ still holds the previous mechanism; looking it up by name makes
        // processFailure count the right one as failed.
        if (error.message().contains(QStringLiteral("Missing credential")) && error.mechanism()) {
            mechanism_ = sasl_.mechanism(*error.mechanism());
            if (mechanism_)
                return processFailure(nullptr);
        }
        Log &log = Log::current();
        log.error(QStringLiteral("SASL authentication failed: ") + error.message());
        log.error(QStringLiteral("Error code: ") + error.code());
        log.info(QStringLiteral("Recovery: ") + error.suggestion());
        log.error(QStringLiteral("Available mechanisms: ") + offered_.join(QStringLiteral(", ")) +
                  QStringLiteral(". Aborting connection..."));
        host_.disconnect(false);
        return false;
    }
    host_.storeCredentials(mechanism_->credentials());

    QString initialResponse;
    try {
        initialResponse = sasl_base64::encode(mechanism_->process().toUtf8());
    } catch (const SASLException &) {
        // A mechanism that cannot produce its first message counts as attempted, and the next one
        // is tried without anything being sent.
        if (!attempted_.contains(mechanism_->name()))
            attempted_.append(mechanism_->name());
        return sendAuthentication();
    }
    host_.send(std::make_shared<SASLAuth>(mechanism_->name(), initialResponse));
    return true;
}

void FeatureMechanisms::handleChallenge(const SASLChallenge &challenge) {
    // A challenge with no mechanism chosen has no exchange to belong to, so the connection is
    // dropped.
    if (!mechanism_) {
        host_.disconnect(true);
        return;
    }
    QString response;
    try {
        response = mechanism_->challenge(challenge.text);
    } catch (const SASLException &error) {
        // The code and message name the fault; the challenge itself stays out of the log.
        Log::current().error(QStringLiteral("SASL challenge could not be answered: ") + error.message() +
                             QStringLiteral(" [Code: ") + error.code() + QLatin1Char(']'));
        abandonExchange();
        return;
    }
    host_.send(std::make_shared<SASLResponse>(response));
}

void FeatureMechanisms::handleSuccess(const SASLSuccess &success) {
    if (!mechanism_ || !mechanism_->verifySuccess(success.text)) {
        Log::current().error(QStringLiteral("SASL success rejected: the server did not prove it knows the password"));
        abandonExchange();
        return;
    }
    // Reset comes after verifySuccess, which may need the state of the exchange. The authenticated
    // mark is set before the restart so that handleSASLAuth returns false for the features of the
    // new stream.
    mechanism_->reset();
    attempted_.clear();
    host_.markAuthenticated();
    host_.restartStream();
}

bool FeatureMechanisms::handleFailure(const SASLFailure &failure) { return processFailure(&failure); }

// A null failure means the mechanism failed locally, for lack of a credential, and not by an
// answer from the server.
bool FeatureMechanisms::processFailure(const SASLFailure *failure) {
    const QString name = mechanism_ ? mechanism_->name() : QString();
    if (mechanism_) {
        mechanism_->reset();
        if (!attempted_.contains(name))
            attempted_.append(name);
    }
    // Out of every name offered so far, not only the ones still untried:
    // otherwise a third offered mechanism would never be reached.
    QStringList everyOffered = offered_;
    // Failed names have already left offered_, so they are added back for the count. With A, B and
    // C offered and A failed earlier, a failure of B finds B and C in offered_, adds A and gives
    // attempt 2/3, so C is still tried. When C fails too, 3/3 ends the attempts.
    for (const QString &failed : attempted_) {
        if (!everyOffered.contains(failed))
            everyOffered.append(failed);
    }
    const auto attempts = attempted_.size();
    const auto available = everyOffered.size();
    const std::optional<QString> reason = failure ? failure->reason : std::nullopt;
    const QString progress =
        QStringLiteral(" (attempt ") + QString::number(attempts) + QLatin1Char('/') + QString::number(available) + QLatin1Char(')');

    Log &log = Log::current();
    if (!failure)
        log.warning(QStringLiteral("Authentication failed with mechanism: ") + name + progress);
    else
        log.warning(QStringLiteral("Authentication failed: ") + reason.value_or(QStringLiteral("unknown reason")) +
                    QStringLiteral(", mechanism: ") + name + progress);

    if (attempts < available) {
        host_.failedAuthentication(reason.value_or(name + QStringLiteral(" failed")));
        return sendAuthentication();
    }
    log.error(QStringLiteral("All available SASL mechanisms have been attempted. Authentication cannot proceed."));
    host_.failedAuthentication(reason.value_or(QStringLiteral("All mechanisms failed")));
    return false;
}

void FeatureMechanisms::abandonExchange() {
    // The mechanism is not added to attempted_, so it can be chosen again on a later connection.
    if (mechanism_)
        mechanism_->reset();
    host_.disconnect(true);
}

} // namespace vexal
