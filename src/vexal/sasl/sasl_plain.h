#pragma once

#include "vexal/sasl/mechanism.h"

namespace vexal {

// PLAIN (RFC 4616): authzid NUL username NUL password in one message.
class SASLPlain : public Mechanism {
public:
    // `requestedDomain`: the domain of the account's JID; an authzid that
    // names the account itself is left out.
    explicit SASLPlain(QString requestedDomain = {});

    QString process() override;
    // Refuses option sets that do not allow PLAIN (SASL_CANCELLED).
    void setup(const SASLCredentials &credentials, const QStringList &securityOptionNames) override;

private:
    QString requestedDomain_;
};

} // namespace vexal
