/*
 * Declares the MessageCrypto implementation that works through one OpenPgpService held by
 * reference, so key handling, encryption and decryption are reached through the MessageCrypto
 * interface. Operations that may have to wait are QCoro tasks and take their strings by value,
 * which keeps the arguments alive while a task is suspended.
 */
#pragma once

#include "data/network/message_crypto.h"

#include <QMetaObject>

namespace ostrel {

class OpenPgpService;

// The service's encryption through the account's OpenPgpService.
class OpenPgpMessageCrypto : public MessageCrypto {
public:
    explicit OpenPgpMessageCrypto(OpenPgpService &pgp);
    ~OpenPgpMessageCrypto() override;

    bool isAvailable() const override;
    bool hasPrivateKey() const override;
    std::optional<QString> publicKey() const override;
    std::optional<QString> recoveryCode() const override;
    bool hasPeerKey(const QString &bareJid) const override;
    void registerPeerKey(const QString &bareJid, const QString &key) override;
    QCoro::Task<> preloadPeerKeys() override;
    QCoro::Task<bool> hasLocalKey(QString ownJid) override;
    QCoro::Task<bool> ensureKey(QString ownJid, QString password) override;
    QCoro::Task<> initializeOwnKey(QString ownJid, QString password, std::optional<QString> recoveryCode,
                                   KeyDirectory &directory) override;
    QCoro::Task<QString> escrowBlob() override;
    QCoro::Task<QString> encryptTo(QString jid, QString plaintext) override;
    QCoro::Task<std::optional<QString>> decryptFrom(QString ciphertext, QString signerJid) override;
    void setKeyBackupListener(std::function<void(const QString &recoveryCode)> listener) override;

private:
    // Held by reference and not owned: the service must outlive this object.
    OpenPgpService &pgp_;
    // Destroying or overwriting a connection handle does not disconnect it; that takes an explicit
    // disconnect.
    QMetaObject::Connection backupConnection_;
};

} // namespace ostrel
