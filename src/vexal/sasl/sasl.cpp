/*
 * Holds the supported SASL mechanisms and prepares one for use. choose picks the offered mechanism
 * with the highest priority, asks a callback for its credentials, checks and normalizes them, and
 * hands them to the mechanism's setup. The default callbacks supply credentials from a stored
 * source and switch on each security option they are asked about. Mechanism objects are shared and
 * reused between choices, so their state must be reset each time.
 */
#include "vexal/sasl/sasl.h"

#include "vexal/jid/string_preparation_profiles.h"
#include "vexal/sasl/sasl_anonymous.h"
#include "vexal/sasl/sasl_exception.h"
#include "vexal/sasl/sasl_plain.h"
#include "vexal/sasl/scram.h"
#include "vexal/sasl/scram_mechanism.h"

namespace vexal {

// The four SHA mechanisms share one Scram object.
SASL::SASL(const QString &requestedDomain) : scram_(std::make_shared<Scram>()) {
    mechanisms_.push_back(std::make_shared<SASLAnonymous>());
    mechanisms_.push_back(std::make_shared<SASLPlain>(requestedDomain));
    mechanisms_.push_back(std::make_shared<SASLSHA1>(scram_));
    mechanisms_.push_back(std::make_shared<SASLSHA256>(scram_));
    mechanisms_.push_back(std::make_shared<SASLSHA384>(scram_));
    mechanisms_.push_back(std::make_shared<SASLSHA512>(scram_));
}

SASL::~SASL() = default;

std::shared_ptr<Mechanism> SASL::mechanism(const QString &name) const {
    for (const auto &mechanism : mechanisms_) {
        if (mechanism->name() == name)
            return mechanism;
    }
    return nullptr;
}

std::shared_ptr<Mechanism> SASL::choose(const QStringList &offered, const CredentialsCallback &credentialsCallback,
                                        const SecurityCallback &securityCallback) const {
    std::shared_ptr<Mechanism> chosen;
    for (const auto &mechanism : mechanisms_) {
        // The comparison is strict, so between equal priorities the mechanism registered first in
        // the constructor wins.
        if (offered.contains(mechanism->name()) && (!chosen || mechanism->priority() > chosen->priority()))
            chosen = mechanism;
    }
    if (!chosen)
        throw SASLException::noMechanism();

    SASLCredentials credentials = credentialsCallback(chosen->requiredCredentials(), chosen->optionalCredentials());
    // Empty values are removed first so that an empty required credential is treated as missing.
    // erase returns the next iterator, which is why the loop advances only in the other branch.
    for (auto it = credentials.begin(); it != credentials.end();) {
        if (it.value().isEmpty())
            it = credentials.erase(it);
        else
            ++it;
    }
    for (const QString &name : chosen->requiredCredentials()) {
        if (!credentials.contains(name))
            throw SASLException::missingCredential(name, chosen->name());
    }
    // This must follow the removal above, which would otherwise take these empty defaults out
    // again. Mechanisms can then count on each optional name being in the map.
    for (const QString &name : chosen->optionalCredentials()) {
        if (!credentials.contains(name))
            credentials.insert(name, QString());
    }
    for (const QString &name : {QStringLiteral("username"), QStringLiteral("password"), QStringLiteral("authzid")}) {
        auto it = credentials.find(name);
        // Empty text, such as a defaulted authzid, skips the preparation.
        if (it != credentials.end() && !it.value().isEmpty())
            it.value() = StringPreparationProfiles::saslPrep(it.value());
    }

    const QStringList optionNames = securityCallback(chosen->securityOptions()).keys();
    // Clears what an earlier exchange left in the shared object before the new credentials go in.
    chosen->reset();
    chosen->setup(credentials, optionNames);
    return chosen;
}

SASL::CredentialsCallback SASL::defaultCredentialsCallback(SASLCredentialSource source) {
    // The source is moved into the lambda, so the callback stays valid after this function
    // returns.
    return [source = std::move(source)](const QStringList &required, const QStringList &optional) {
        SASLCredentials credentials;
        const auto storedOr = [&source](const QString &name, const QString &fallback) {
            // A stored empty string counts as not stored: with an empty stored username and the
            // requested localpart "ann", the result is "ann".
            const QString stored = source.stored.value(name);
            return stored.isEmpty() ? fallback : stored;
        };
        // A name that is neither handled specially nor stored is left out of the result; choose
        // then rejects it if required or defaults it to empty if optional. The host and service
        // name come from the source's own fields, even if the stored map has entries for them.
        for (const QString &name : required + optional) {
            if (name == u"username")
                credentials.insert(name, storedOr(name, source.requestedLocalpart));
            else if (name == u"email")
                credentials.insert(name, storedOr(name, source.requestedBareJid));
            else if (name == u"host")
                credentials.insert(name, source.requestedDomain);
            else if (name == u"service-name")
                credentials.insert(name, source.serviceName);
            else if (name == u"service")
                credentials.insert(name, storedOr(name, QStringLiteral("xmpp")));
            else if (source.stored.contains(name))
                credentials.insert(name, source.stored.value(name));
        }
        return credentials;
    };
}

SASL::SecurityCallback SASL::defaultSecurityCallback() {
    return [](const QStringList &names) {
        QMap<QString, bool> options;
        for (const QString &name : names)
            options.insert(name, true);
        return options;
    };
}

} // namespace vexal
