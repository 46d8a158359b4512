#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace vexal {

// The SCRAM computations (RFC 5802, RFC 7677) shared by every SCRAM-SHA-*
// mechanism of one client, and the data of the exchange in progress.
// Channel binding is not used (GS2 header "n,,").
class Scram {
public:
    // Produces the client nonce of a new exchange.
    using NonceSource = std::function<QString()>;

    // What one exchange keeps between its messages.
    struct ExchangeData {
        QString cnonce;
        QString clientFirstMessageBare;
        QString serverSignature; // Base64
    };

    Scram();
    ~Scram();
    Scram(const Scram &) = delete;
    Scram &operator=(const Scram &) = delete;

    // Base64 of 8 bytes from the system's cryptographically secure source.
    static QString secureNonce();
    // Replaces the nonce source (tests use fixed nonces).
    void setNonceSource(NonceSource source);

    // "n,," + "n=" + saslname + ",r=" + nonce; starts a new exchange.
    QString clientFirstMessage(const QString &username);
    // The client-final-message for a decoded server-first-message. Throws
    // SASLException (SCRAM_ERROR, CNONCE_ERROR, UNKNOWN_HASH).
    QString clientFinalMessage(const QString &hashName, const QString &password, const QString &serverFirstMessage);
    // Whether a success's Base64 text carries "v=" + the expected server signature.
    bool verifyServerSignature(const QString &successText) const;

    const ExchangeData &exchange() const noexcept { return exchange_; }
    void clear();

    // RFC 5802 saslname: "=" becomes "=3D" and "," becomes "=2C".
    static QString escapeUsername(const QString &username);

    // Digest by SCRAM hash name ("SHA-1", "SHA-256", "SHA-384", "SHA-512");
    // throws SASLException (UNKNOWN_HASH) for any other name.
    static QByteArray hash(const QString &hashName, const QByteArray &data);
    static QByteArray hmac(const QString &hashName, const QByteArray &key, const QByteArray &data);
    // Hi(): PBKDF2 with HMAC, one block as long as the digest.
    static QByteArray hi(const QString &hashName, const QByteArray &password, const QByteArray &salt, int iterations);

    // Counts outside this range are refused: fewer is too weak, more would
    // stall the client for a long time.
    static constexpr int minimumIterations = 4096;
    static constexpr int maximumIterations = 10'000'000;

private:
    NonceSource nonceSource_;
    ExchangeData exchange_;
};

} // namespace vexal
