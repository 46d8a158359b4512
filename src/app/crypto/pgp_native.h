#pragma once

#include "crypto/pgp_key_bundle.h"

#include "ostrel_pgp.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QLibrary;

namespace ostrel {

// The OpenPGP library, loaded at run time, and its nine C functions. Until the
// library is found every availability check searches again; once found it
// stays loaded and its symbols are bound once. Safe to call from any thread:
// long operations run on workers.
//
// Every operation throws PgpException: "PGP native library not available"
// when the library cannot be loaded, the binding's failure when a symbol is
// missing, or the library's own error text.
class PgpNative {
public:
    // Whether the library may be searched at all, and the paths to try.
    struct Search {
        std::function<bool()> allowed;
        std::function<QStringList()> candidates;
    };

    PgpNative();
    explicit PgpNative(Search search);
    ~PgpNative();
    PgpNative(const PgpNative &) = delete;
    PgpNative &operator=(const PgpNative &) = delete;

    // The process-wide instance the free functions of pgp_ffi.h use.
    static PgpNative &shared();

    bool isAvailable();

    PgpKeyBundle generateKey(const QString &userId, const QString &password);
    QString encryptSign(const QString &recipientPublicKey, const QString &privateKey, const QString &password,
                        const QString &plaintext);
    QString decryptVerify(const QString &privateKey, const QString &password, const QString &ciphertext,
                          const QString &signerPublicKey);
    QString fingerprint(const QString &publicKey);
    QString escrowSecret(const QString &privateKey, const QString &recoveryCode, const QString &password);
    QString unlockEscrowedWithPassword(const QString &blob, const QString &password);
    QString unlockEscrowed(const QString &blob, const QString &recoveryCode);

private:
    // Bound from the library's own header, so a change of the contract fails here at compile time.
    struct Bindings {
        decltype(&ostrel_pgp_generate_key) generateKey = nullptr;
        decltype(&ostrel_pgp_encrypt_sign) encryptSign = nullptr;
        decltype(&ostrel_pgp_decrypt_verify) decryptVerify = nullptr;
        decltype(&ostrel_pgp_fingerprint) fingerprint = nullptr;
        decltype(&ostrel_pgp_escrow_secret) escrowSecret = nullptr;
        decltype(&ostrel_pgp_unlock_escrowed_with_password) unlockEscrowedWithPassword = nullptr;
        decltype(&ostrel_pgp_unlock_escrowed) unlockEscrowed = nullptr;
        decltype(&ostrel_pgp_derive_escrow_passphrase) deriveEscrowPassphrase = nullptr;
        decltype(&ostrel_pgp_free) release = nullptr;
    };

    bool _load();
    const Bindings &_bindings();
    template <typename Function, typename... Texts> QString _call(Function function, const Texts &...texts);

    Search search_;
    std::mutex mutex_;
    std::unique_ptr<QLibrary> library_;
    std::optional<Bindings> bindings_;
};

} // namespace ostrel
