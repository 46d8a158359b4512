/*
 * Forwards each SASL step to the shared Scram object, adding only the credentials and the hash
 * name; process() must come first, since the later steps rest on the exchange it starts.
 */
#include "vexal/sasl/scram_mechanism.h"

#include "vexal/sasl/scram.h"

namespace vexal {

ScramMechanism::ScramMechanism(QString name, int priority, QString hashName, std::shared_ptr<Scram> scram)
    : Mechanism(std::move(name), priority, {QStringLiteral("username"), QStringLiteral("password")},
                {QStringLiteral("authzid")}, {QStringLiteral("encrypted"), QStringLiteral("unencryptedScram")}),
      hashName_(std::move(hashName)), scram_(std::move(scram)) {}

QString ScramMechanism::process() { return scram_->clientFirstMessage(credential(QStringLiteral("username"))); }

QString ScramMechanism::challenge(const QString &challengeText) {
    return scram_->clientFinalMessage(hashName_, credential(QStringLiteral("password")), challengeText);
}

bool ScramMechanism::verifySuccess(const QString &successText) const {
    return scram_->verifyServerSignature(successText);
}

// Acts on the shared Scram, so other mechanisms holding the same pointer are affected too.
void ScramMechanism::reset() { scram_->clear(); }

} // namespace vexal
