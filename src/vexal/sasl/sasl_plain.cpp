/*
 * Offers PLAIN at priority 50, checks in setup that the options allow it, then builds the single
 * message from the credentials.
 */
#include "vexal/sasl/sasl_plain.h"

#include "vexal/sasl/sasl_exception.h"

namespace vexal {

SASLPlain::SASLPlain(QString requestedDomain)
    : Mechanism(QStringLiteral("PLAIN"), 50, {QStringLiteral("username"), QStringLiteral("password")},
                {QStringLiteral("authzid")},
                {QStringLiteral("encrypted"), QStringLiteral("encryptedPlain"), QStringLiteral("unencryptedPlain")}),
      requestedDomain_(std::move(requestedDomain)) {}

void SASLPlain::setup(const SASLCredentials &credentials, const QStringList &securityOptionNames) {
    Mechanism::setup(credentials, securityOptionNames);
    const QStringList &options = activeSecurityOptions();
    // "encrypted" selects which permission counts: with it "encryptedPlain" is required, without
    // it "unencryptedPlain". Having the other permission does not help.
    if (options.contains(QStringLiteral("encrypted"))) {
        if (!options.contains(QStringLiteral("encryptedPlain")))
            throw SASLException::cancelled(QStringLiteral("PLAIN with encryption"));
    } else if (!options.contains(QStringLiteral("unencryptedPlain"))) {
        throw SASLException::cancelled(QStringLiteral("PLAIN without encryption"));
    }
}

QString SASLPlain::process() {
    const QString username = credential(QStringLiteral("username"));
    QString authzid = credential(QStringLiteral("authzid"));
    if (authzid == username + QLatin1Char('@') + requestedDomain_)
        authzid.clear();
    return authzid + QChar(u'\0') + username + QChar(u'\0') + credential(QStringLiteral("password"));
}

} // namespace vexal
