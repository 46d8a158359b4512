/*
 * Forwards the free functions to the one instance from PgpNative::shared(), so their callers share
 * a single loaded library and one set of bound symbols. No state is kept here, and a PgpException
 * thrown by the instance passes straight through to the caller.
 */
#include "crypto/pgp_ffi.h"

#include "crypto/pgp_native.h"

namespace ostrel {

// While the library has not been found, each call repeats the search, so this can touch the disk.
bool isPgpNativeAvailable() { return PgpNative::shared().isAvailable(); }

// The first operation also loads the library and binds its symbols if that has not happened yet.
PgpKeyBundle generateKey(const QString &userId, const QString &password) {
    return PgpNative::shared().generateKey(userId, password);
}

QString encryptSign(const QString &recipientPublicKey, const QString &privateKey, const QString &password,
                    const QString &plaintext) {
    return PgpNative::shared().encryptSign(recipientPublicKey, privateKey, password, plaintext);
}

QString decryptVerify(const QString &privateKey, const QString &password, const QString &ciphertext,
                      const QString &signerPublicKey) {
    return PgpNative::shared().decryptVerify(privateKey, password, ciphertext, signerPublicKey);
}

QString fingerprint(const QString &publicKey) { return PgpNative::shared().fingerprint(publicKey); }

QString escrowSecret(const QString &privateKey, const QString &recoveryCode, const QString &password) {
    return PgpNative::shared().escrowSecret(privateKey, recoveryCode, password);
}

QString unlockEscrowedWithPassword(const QString &blob, const QString &password) {
    return PgpNative::shared().unlockEscrowedWithPassword(blob, password);
}

QString unlockEscrowed(const QString &blob, const QString &recoveryCode) {
    return PgpNative::shared().unlockEscrowed(blob, recoveryCode);
}

} // namespace ostrel
