/*
 * Builds SASL errors through named factories that pair a readable message with a fixed code and a
 * hint for the caller. The mechanism is filled in only by missingCredential and
 * unimplementedChallenge; the other factories leave it unset.
 */
#include "vexal/sasl/sasl_exception.h"

namespace vexal {

SASLException::SASLException(QString message, QString code, QString suggestion,
                             std::optional<QString> mechanism)
    : VexalException(std::move(message)), code_(std::move(code)), suggestion_(std::move(suggestion)),
      mechanism_(std::move(mechanism)) {}

// Puts the code on the message's line and the suggestion on a second one, as in "... [Code:
// NO_MECHANISM]\nSuggestion: ...".
QString SASLException::toString() const {
    return message() + QStringLiteral(" [Code: ") + code_ + QStringLiteral("]\nSuggestion: ") + suggestion_;
}

SASLException SASLException::noMechanism() {
    // The braced return needs the constructor to stay non-explicit; its default argument leaves
    // the mechanism unset.
    return {QStringLiteral("No appropriate SASL mechanism was found"), QStringLiteral("NO_MECHANISM"),
            QStringLiteral("Ensure your SASL callback supports at least one mechanism offered by the server")};
}

// The credential's name goes into the message, never its value, so the text can be shown or logged
// without exposing a password.
SASLException SASLException::missingCredential(const QString &credential, const QString &mechanism) {
    return {QStringLiteral("Missing credential \"") + credential + QStringLiteral("\" required for ") + mechanism +
                QStringLiteral(" mechanism"),
            QStringLiteral("MISSING_CREDENTIAL"),
            QStringLiteral("Provide the required credential in your SASL callback function"), mechanism};
}

// The detail becomes the whole message, with no prefix, so it must read well alone.
SASLException SASLException::cancelled(const QString &detail) {
    return {detail, QStringLiteral("SASL_CANCELLED"),
            QStringLiteral("Authentication was cancelled by user or server")};
}

SASLException SASLException::unimplementedChallenge(const QString &mechanism) {
    return {QStringLiteral("Challenge handling is not implemented for mechanism: ") + mechanism,
            QStringLiteral("UNIMPLEMENTED_CHALLENGE"),
            QStringLiteral("This mechanism may require additional implementation or a different mechanism"),
            mechanism};
}

// Scram throws this when the server's nonce does not extend the client's, or when no client nonce
// is held.
SASLException SASLException::cnonceError() {
    return {QStringLiteral("Client nonce is not applicable for this SASL mechanism"), QStringLiteral("CNONCE_ERROR"),
            QStringLiteral("This may indicate an internal error in SASL processing")};
}

SASLException SASLException::unknownHash(const QString &hashName) {
    return {QStringLiteral("Hash algorithm \"") + hashName + QStringLiteral("\" is not supported"),
            QStringLiteral("UNKNOWN_HASH"),
            QStringLiteral("Use a supported hash algorithm (SHA-1, SHA-256, SHA-512)")};
}

// One code covers several SCRAM failures, such as an empty challenge, a bad salt or a failed
// digest; only the detail tells them apart.
SASLException SASLException::scramError(const QString &detail) {
    return {QStringLiteral("SCRAM authentication error: ") + detail, QStringLiteral("SCRAM_ERROR"),
            QStringLiteral("Verify your password and that SCRAM is properly configured")};
}

// The argument is the element's local name, such as "challenge", not its text.
SASLException SASLException::invalidBase64(const QString &element) {
    return {QStringLiteral("The text of the SASL element \"") + element + QStringLiteral("\" is not valid Base64"),
            QStringLiteral("INVALID_BASE64"),
            QStringLiteral("The server sent a malformed SASL element; try again or contact the server operator")};
}

} // namespace vexal
