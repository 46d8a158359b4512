#pragma once

#include "vexal/sasl/mechanism.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace vexal {

class Scram;

// Where the default credentials come from: the client's stored credentials
// and the account it was asked to sign in as.
struct SASLCredentialSource {
    SASLCredentials stored;    // "password", and whatever else the client holds
    QString requestedLocalpart; // of the account's JID
    QString requestedBareJid;
    QString requestedDomain;
    QString serviceName;       // of the connection
};

// The client's registry of mechanisms and the choice among them.
class SASL {
public:
    // (required names, optional names) -> credentials.
    using CredentialsCallback = std::function<SASLCredentials(const QStringList &, const QStringList &)>;
    // option names -> map over the names in force (only the names count).
    using SecurityCallback = std::function<QMap<QString, bool>(const QStringList &)>;

    // `requestedDomain`: the domain of the account's JID (PLAIN leaves an
    // authzid naming the account itself out).
    explicit SASL(const QString &requestedDomain = {});
    ~SASL();
    SASL(const SASL &) = delete;
    SASL &operator=(const SASL &) = delete;

    // In registration order: ANONYMOUS, PLAIN, SCRAM-SHA-1, -256, -384, -512.
    const std::vector<std::shared_ptr<Mechanism>> &mechanisms() const noexcept { return mechanisms_; }
    std::shared_ptr<Mechanism> mechanism(const QString &name) const;
    // The SCRAM computations shared by the SCRAM mechanisms.
    Scram &scram() noexcept { return *scram_; }

    // The offered mechanism with the highest priority (the earlier registered
    // on a tie), set up with saslprep-prepared credentials. Throws
    // SASLException (NO_MECHANISM, MISSING_CREDENTIAL, SASL_CANCELLED), and
    // StringPreparationException when a credential is refused by saslprep.
    std::shared_ptr<Mechanism> choose(const QStringList &offered, const CredentialsCallback &credentialsCallback,
                                      const SecurityCallback &securityCallback = defaultSecurityCallback()) const;

    // Looks each name up in the source: "username" falls back to the JID's
    // localpart, "email" to the bare JID, "service" to "xmpp"; "host" and
    // "service-name" come from the account and the connection.
    static CredentialsCallback defaultCredentialsCallback(SASLCredentialSource source);
    // Every option name the mechanism understands is in force.
    static SecurityCallback defaultSecurityCallback();

private:
    std::shared_ptr<Scram> scram_;
    std::vector<std::shared_ptr<Mechanism>> mechanisms_;
};

} // namespace vexal
