#pragma once

#include "crypto/pgp_exception.h"
#include "crypto/pgp_key_bundle.h"

#include <QString>

// The OpenPGP library's operations over the process-wide PgpNative. Each is
// synchronous and may take tens of milliseconds (key unlocks); callers on the
// event loop run them on a worker.
namespace ostrel {

// Whether the library could be loaded.
bool isPgpNativeAvailable();

PgpKeyBundle generateKey(const QString &userId, const QString &password);
QString encryptSign(const QString &recipientPublicKey, const QString &privateKey, const QString &password,
                    const QString &plaintext);
QString decryptVerify(const QString &privateKey, const QString &password, const QString &ciphertext,
                      const QString &signerPublicKey);
QString fingerprint(const QString &publicKey);
QString escrowSecret(const QString &privateKey, const QString &recoveryCode, const QString &password);
QString unlockEscrowedWithPassword(const QString &blob, const QString &password);
QString unlockEscrowed(const QString &blob, const QString &recoveryCode);

} // namespace ostrel
