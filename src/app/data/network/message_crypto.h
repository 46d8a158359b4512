#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

class KeyDirectory;

// What the messaging service needs of the account's end-to-end encryption.
// Kept narrow so the service can be exercised without the native library.
class MessageCrypto {
public:
    virtual ~MessageCrypto() = default;

    // The native OpenPGP library is present: encryption is then compulsory.
    virtual bool isAvailable() const = 0;
    virtual bool hasPrivateKey() const = 0;
    virtual std::optional<QString> publicKey() const = 0;
    // The recovery code of the escrow, when this device knows it.
    virtual std::optional<QString> recoveryCode() const = 0;

    virtual bool hasPeerKey(const QString &bareJid) const = 0;
    virtual void registerPeerKey(const QString &bareJid, const QString &key) = 0;
    virtual QCoro::Task<> preloadPeerKeys() = 0;

    virtual QCoro::Task<bool> hasLocalKey(QString ownJid) = 0;
    virtual QCoro::Task<bool> ensureKey(QString ownJid, QString password) = 0;
    virtual QCoro::Task<> initializeOwnKey(QString ownJid, QString password, std::optional<QString> recoveryCode,
                                           KeyDirectory &directory) = 0;
    virtual QCoro::Task<QString> escrowBlob() = 0;

    // Armoured text; throws when it cannot encrypt.
    virtual QCoro::Task<QString> encryptTo(QString jid, QString plaintext) = 0;
    // None for anything that cannot be decrypted and verified.
    virtual QCoro::Task<std::optional<QString>> decryptFrom(QString ciphertext, QString signerJid) = 0;

    // Called with the recovery code when a new own key must be backed up by the user.
    virtual void setKeyBackupListener(std::function<void(const QString &recoveryCode)> listener) = 0;
};

} // namespace ostrel
