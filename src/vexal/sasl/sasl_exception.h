#pragma once

#include "vexal/vexal_exception.h"

#include <QString>

#include <optional>

namespace vexal {

// A SASL negotiation failure, with a code and a hint for the caller. Never
// carries credentials or SASL message contents.
class SASLException : public VexalException {
public:
    SASLException(QString message, QString code, QString suggestion,
                  std::optional<QString> mechanism = std::nullopt);

    const QString &code() const noexcept { return code_; }
    const QString &suggestion() const noexcept { return suggestion_; }
    // The mechanism the failure concerns, when one does.
    const std::optional<QString> &mechanism() const noexcept { return mechanism_; }

    // message + " [Code: CODE]" + "\nSuggestion: ..."
    QString toString() const override;

    static SASLException noMechanism();
    static SASLException missingCredential(const QString &credential, const QString &mechanism);
    // `detail` is "PLAIN with encryption" or "PLAIN without encryption".
    static SASLException cancelled(const QString &detail);
    static SASLException unimplementedChallenge(const QString &mechanism);
    static SASLException cnonceError();
    static SASLException unknownHash(const QString &hashName);
    static SASLException scramError(const QString &detail);
    // A SASL element whose text is not valid Base64.
    static SASLException invalidBase64(const QString &element);

private:
    QString code_;
    QString suggestion_;
    std::optional<QString> mechanism_;
};

} // namespace vexal
