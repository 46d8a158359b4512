/*
 * Supplies the base behaviour of a SASL mechanism: setup stores what the exchange will use, and
 * the defaults suit mechanisms that expect no challenge and do not check the server's success
 * data.
 */
#include "vexal/sasl/mechanism.h"

#include "vexal/sasl/sasl_exception.h"

namespace vexal {

Mechanism::Mechanism(QString name, int priority, QStringList requiredCredentials, QStringList optionalCredentials,
                     QStringList securityOptions)
    : name_(std::move(name)), priority_(priority), requiredCredentials_(std::move(requiredCredentials)),
      optionalCredentials_(std::move(optionalCredentials)), securityOptions_(std::move(securityOptions)) {}

QString Mechanism::challenge(const QString &) { throw SASLException::unimplementedChallenge(name_); }

void Mechanism::setup(const SASLCredentials &credentials, const QStringList &securityOptionNames) {
    // Each choice starts afresh: options of an earlier one do not carry over.
    activeSecurityOptions_.clear();
    // Duplicates are dropped and the first occurrence sets the order: a, b, a becomes a, b.
    for (const QString &option : securityOptionNames) {
        if (!activeSecurityOptions_.contains(option))
            activeSecurityOptions_.append(option);
    }
    credentials_ = credentials;
}

bool Mechanism::verifySuccess(const QString &) const { return true; }

} // namespace vexal
