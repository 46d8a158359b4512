/*
 * Computes the client side of a SCRAM exchange with OpenSSL. clientFirstMessage starts it and
 * keeps the nonce and the bare message; clientFinalMessage checks the server's reply, derives the
 * keys, returns the proof and keeps the expected server signature; verifyServerSignature compares
 * that with the success text. The three must run in this order on the same object, which holds one
 * exchange at a time, so starting another discards the first.
 */
#include "vexal/sasl/scram.h"

#include "vexal/sasl/sasl_base64.h"
#include "vexal/sasl/sasl_exception.h"

#include <QRegularExpression>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <optional>

namespace vexal {

namespace {

// Names are matched exactly, so "sha-256" or "SHA256" throws. The digests belong to OpenSSL and
// are not freed.
const EVP_MD *digestByName(const QString &hashName) {
    if (hashName == u"SHA-1")
        return EVP_sha1();
    if (hashName == u"SHA-256")
        return EVP_sha256();
    if (hashName == u"SHA-384")
        return EVP_sha384();
    if (hashName == u"SHA-512")
        return EVP_sha512();
    throw SASLException::unknownHash(hashName);
}

// Wipes key material when it goes out of scope.
class SecretBytes {
public:
    explicit SecretBytes(QByteArray bytes) : bytes_(std::move(bytes)) {}
    // data() detaches a shared QByteArray, so the wipe reaches the key only while this object
    // holds the sole copy; pass temporaries in.
    ~SecretBytes() {
        if (!bytes_.isEmpty())
            OPENSSL_cleanse(bytes_.data(), static_cast<size_t>(bytes_.size()));
    }
    // Copying is off because implicit sharing would give the bytes a second owner.
    SecretBytes(const SecretBytes &) = delete;
    SecretBytes &operator=(const SecretBytes &) = delete;
    const QByteArray &bytes() const noexcept { return bytes_; }

private:
    QByteArray bytes_;
};

struct ServerFirst {
    QString nonce;
    std::optional<QByteArray> salt;
    std::optional<qint64> iterations;
    // Tells a salt that failed to decode from one that is absent, since both leave salt empty.
    bool saltMalformed = false;
};

// Takes attributes off the front one by one: "r=abXY,s=c2FsdA,i=4096" gives nonce "abXY", salt
// "salt" and 4096 iterations. A repeated key replaces the earlier value.
ServerFirst parseServerFirst(QString text) {
    static const QRegularExpression attribute(QStringLiteral("([a-z]+)=([^,]+)(,|$)"));
    ServerFirst parsed;
    for (;;) {
        const QRegularExpressionMatch match = attribute.match(text);
        if (!match.hasMatch())
            break;
        const QString key = match.captured(1);
        const QString value = match.captured(2);
        // Removing the match is what moves the loop on and ends it.
        text.remove(match.capturedStart(0), match.capturedLength(0));
        if (key == u"r") {
            parsed.nonce = value;
        } else if (key == u"s") {
            // Restores missing padding, which the strict decoder requires: "c2FsdA" becomes
            // "c2FsdA==".
            QString padded = value;
            while (padded.size() % 4 != 0)
                padded.append(QLatin1Char('='));
            parsed.salt = sasl_base64::decode(padded);
            parsed.saltMalformed = !parsed.salt.has_value();
        } else if (key == u"i") {
            bool ok = false;
            const qint64 count = value.toLongLong(&ok, 10);
            // A count that is not a number or overflows is treated as missing, and
            // clientFinalMessage rejects it.
            parsed.iterations = ok ? std::optional<qint64>(count) : std::nullopt;
        } else {
            // An unknown key ends parsing and what was read so far is kept, so fields after it
            // stay unset.
            break;
        }
    }
    return parsed;
}

// Both inputs must be equally long, as b is indexed by a's size; two HMACs of one hash are.
QByteArray xorBytes(const QByteArray &a, const QByteArray &b) {
    QByteArray out(a.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < a.size(); ++i)
        out[i] = static_cast<char>(a[i] ^ b[i]);
    return out;
}

} // namespace

Scram::Scram() : nonceSource_(&Scram::secureNonce) {}

Scram::~Scram() { clear(); }

QString Scram::secureNonce() {
    // Eight bytes give twelve Base64 characters, and that alphabet has no comma, which would cut
    // the nonce short in parsing.
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw SASLException::scramError(QStringLiteral("No secure random source is available"));
    return sasl_base64::encode(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes));
}

// The source must return non-empty text without commas, or clientFinalMessage will refuse the
// server's nonce.
void Scram::setNonceSource(NonceSource source) { nonceSource_ = std::move(source); }

// Overwrites the strings before the reset releases them.
void Scram::clear() {
    exchange_.cnonce.fill(QChar(u'\0'));
    exchange_.clientFirstMessageBare.fill(QChar(u'\0'));
    exchange_.serverSignature.fill(QChar(u'\0'));
    exchange_ = {};
}

QString Scram::escapeUsername(const QString &username) {
    QString escaped = username;
    // "=" must be escaped first: "a,b" becomes "a=2Cb", but in the reverse order the new "=" would
    // be escaped again, giving "a=3D2Cb".
    escaped.replace(QLatin1Char('='), QStringLiteral("=3D"));
    escaped.replace(QLatin1Char(','), QStringLiteral("=2C"));
    return escaped;
}

QString Scram::clientFirstMessage(const QString &username) {
    clear();
    exchange_.cnonce = nonceSource_();
    // Kept without the "n,," header because the signed text in clientFinalMessage starts from the
    // bare form.
    exchange_.clientFirstMessageBare =
        QStringLiteral("n=") + escapeUsername(username) + QStringLiteral(",r=") + exchange_.cnonce;
    return QStringLiteral("n,,") + exchange_.clientFirstMessageBare;
}

QString Scram::clientFinalMessage(const QString &hashName, const QString &password,
                                  const QString &serverFirstMessage) {
    if (serverFirstMessage.isEmpty())
        throw SASLException::scramError(QStringLiteral("The challenge from the server is empty"));
    // Called only for its exception, so an unknown hash fails before the challenge is parsed.
    digestByName(hashName);

    const ServerFirst serverFirst = parseServerFirst(serverFirstMessage);
    if (!serverFirst.iterations || *serverFirst.iterations < minimumIterations)
        throw SASLException::scramError(QStringLiteral("Iteration is null or lesser than 4096"));
    // Limits the work a server can demand from hi(), and comes before the count is narrowed to
    // int. A count equal to either bound is accepted.
    if (*serverFirst.iterations > maximumIterations)
        throw SASLException::scramError(QStringLiteral("Iteration count is greater than ") +
                                        QString::number(maximumIterations));
    if (serverFirst.saltMalformed)
        throw SASLException::scramError(QStringLiteral("The salt from the challenge is not valid Base64"));
    if (!serverFirst.salt || serverFirst.salt->isEmpty())
        throw SASLException::scramError(QStringLiteral("Parsed salt from the challenge is null"));
    // The server must add its own part to our nonce.
    if (exchange_.cnonce.isEmpty() || !serverFirst.nonce.startsWith(exchange_.cnonce) ||
        serverFirst.nonce.size() == exchange_.cnonce.size()) {
        // With client nonce "ab", "abXY" passes while "ab" and "xbXY" fail. Clearing the exchange
        // means a retry needs a new clientFirstMessage.
        clear();
        throw SASLException::cnonceError();
    }

    const SecretBytes saltedPassword(
        hi(hashName, password.toUtf8(), *serverFirst.salt, static_cast<int>(*serverFirst.iterations)));
    const SecretBytes clientKey(hmac(hashName, saltedPassword.bytes(), QByteArrayLiteral("Client Key")));
    const SecretBytes serverKey(hmac(hashName, saltedPassword.bytes(), QByteArrayLiteral("Server Key")));

    // "biws" is the Base64 form of the "n,," header sent by clientFirstMessage; the two must
    // change together.
    const QString clientFinalWithoutProof = QStringLiteral("c=biws,r=") + serverFirst.nonce;
    // Both sides sign this text, so it uses the server's message exactly as received, not rebuilt
    // from parsed fields.
    const QByteArray authMessage =
        (exchange_.clientFirstMessageBare + QLatin1Char(',') + serverFirstMessage + QLatin1Char(',') +
         clientFinalWithoutProof)
            .toUtf8();

    const SecretBytes storedKey(hash(hashName, clientKey.bytes()));
    const SecretBytes clientSignature(hmac(hashName, storedKey.bytes(), authMessage));
    // The server computes the same signature from its stored key, undoes the XOR and checks the
    // hash of the resulting client key, so the password itself is not sent.
    const QByteArray clientProof = xorBytes(clientKey.bytes(), clientSignature.bytes());
    exchange_.serverSignature = sasl_base64::encode(hmac(hashName, serverKey.bytes(), authMessage));

    return clientFinalWithoutProof + QStringLiteral(",p=") + sasl_base64::encode(clientProof);
}

bool Scram::verifyServerSignature(const QString &successText) const {
    // Without this check, a success text decoding to just "v=" would match before any signature
    // was computed.
    if (exchange_.serverSignature.isEmpty())
        return false;
    const auto decoded = sasl_base64::decode(successText);
    if (!decoded)
        return false;
    const QByteArray expected = QByteArrayLiteral("v=") + exchange_.serverSignature.toLatin1();
    // CRYPTO_memcmp needs equal lengths, hence the size check first; its running time does not
    // reveal where the bytes differ.
    return decoded->size() == expected.size() &&
           CRYPTO_memcmp(decoded->constData(), expected.constData(), static_cast<size_t>(expected.size())) == 0;
}

QByteArray Scram::hash(const QString &hashName, const QByteArray &data) {
    const EVP_MD *digest = digestByName(hashName);
    QByteArray out(EVP_MD_get_size(digest), Qt::Uninitialized);
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), reinterpret_cast<unsigned char *>(out.data()),
                   &length, digest, nullptr) != 1)
        throw SASLException::scramError(QStringLiteral("Digest computation failed"));
    out.truncate(length);
    return out;
}

QByteArray Scram::hmac(const QString &hashName, const QByteArray &key, const QByteArray &data) {
    const EVP_MD *digest = digestByName(hashName);
    // The buffer fits the largest digest and is cut to the real length afterwards, 20 bytes for
    // SHA-1.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    if (!HMAC(digest, key.constData(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(data.constData()), static_cast<size_t>(data.size()),
              reinterpret_cast<unsigned char *>(out.data()), &length))
        throw SASLException::scramError(QStringLiteral("HMAC computation failed"));
    out.truncate(length);
    return out;
}

// SCRAM's Hi is PBKDF2 with HMAC and an output of exactly one digest, so the size of out must stay
// the digest size.
QByteArray Scram::hi(const QString &hashName, const QByteArray &password, const QByteArray &salt, int iterations) {
    const EVP_MD *digest = digestByName(hashName);
    QByteArray out(EVP_MD_get_size(digest), Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, digest, static_cast<int>(out.size()),
                          reinterpret_cast<unsigned char *>(out.data())) != 1)
        throw SASLException::scramError(QStringLiteral("Key derivation failed"));
    return out;
}

} // namespace vexal
