#pragma once

#include "vexal/async/async_lock.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace ostrel {

class KeyDirectory;
class NotificationExtensionKeys;
class OpenPgpKeyStore;
class PgpNative;
struct MyKey;

// The account's end-to-end encryption: holds the own key pair and the known
// peer public keys, creates the own key on first use, backs it up as an escrow
// that the recovery code or the account password unlocks, restores it on a new
// device, and encrypts and decrypts through the OpenPGP library. One per
// signed-in account; lives on the event loop. Long library calls (key
// generation, unlocks, encryption, decryption) run on worker threads.
class OpenPgpService : public QObject {
    Q_OBJECT

public:
    // `notificationKeys` may be null (no notification extension on this platform).
    OpenPgpService(std::shared_ptr<OpenPgpKeyStore> keys, PgpNative &native,
                   std::shared_ptr<NotificationExtensionKeys> notificationKeys, QObject *parent = nullptr);
    ~OpenPgpService() override;

    // Whether the OpenPGP library can be loaded; without it nothing is encrypted.
    bool isNativeAvailable() const;

    // Loads the stored own key, or creates one (with a new recovery code); true when a key was created.
    QCoro::Task<bool> ensureKey(QString ownJid, QString password);
    // A stored own key with a non-empty private key exists for the JID.
    QCoro::Task<bool> hasLocalKey(QString ownJid);
    // The private key is present.
    bool isReady() const;

    QCoro::Task<> preloadPeerKeys();
    void registerPeerKey(const QString &jid, const QString &key);
    bool hasPeerKey(const QString &jid) const;

    // Signs with the own key and encrypts to the key of bare(jid) (and to the
    // own key). Throws PgpException, "no key for " + bare(jid) without a peer key.
    QCoro::Task<QString> encryptTo(QString jid, QString plaintext);
    // The plaintext, or none for anything that cannot be decrypted or whose
    // signature by the signer cannot be verified.
    QCoro::Task<std::optional<QString>> decryptFrom(QString ciphertext, QString signerJid);

    // The escrow of the private key. Throws PgpException ("no secret key to escrow").
    QCoro::Task<QString> escrowBlob();
    // Restores the own key from the escrow; answer the private key. Throws PgpException.
    QCoro::Task<QString> importKey(QString ownJid, QString password, QString recoveryCode, QString blob,
                                   std::optional<QString> publicKey);
    QCoro::Task<QString> importKeyWithPassword(QString ownJid, QString password, QString blob,
                                               std::optional<QString> publicKey);
    // Adopts a published public key as the own one.
    QCoro::Task<> applyPublicKey(QString key);
    // The key's fingerprint equals the own fingerprint.
    bool matchesPublishedPublic(const QString &key) const;

    // Sets up the own key after a session is established: restores it from
    // the escrow, keeps the local one or creates a new one, then publishes it.
    // `recoveryCode` is the code typed at login. Failures are logged, never thrown.
    QCoro::Task<> initializeOwnKey(QString ownJid, QString password, std::optional<QString> recoveryCode,
                                   KeyDirectory &directory);

    const QString &ownJid() const { return ownJid_; }
    const std::optional<QString> &publicKey() const { return publicKey_; }
    const std::optional<QString> &privateKey() const { return privateKey_; }
    const std::optional<QString> &fingerprint() const { return fingerprint_; }
    // The escrow's recovery code when this device knows it.
    const std::optional<QString> &recoveryCode() const { return recoveryCode_; }

Q_SIGNALS:
    // A new own key was created; its recovery code must be shown to the user once.
    void keyBackupRequired(const QString &recoveryCode);

private:
    QCoro::Task<bool> _ensureKey(QString ownJid, QString password);
    QCoro::Task<QString> _restore(QString ownJid, QString password, QString privateKey, QString recoveryCode,
                                  std::optional<QString> publicKey);
    QCoro::Task<> _initializeOwnKey(QString ownJid, QString password, QString recoveryCode, KeyDirectory &directory);
    void _loadFrom(const QString &publicKey, const QString &recoveryCode, const QString &privateKey,
                   const std::optional<QString> &fingerprint);
    QCoro::Task<> _persist();
    void _shareWithNotificationExtension();
    std::optional<QString> _fingerprintOf(const QString &key) const;

    std::shared_ptr<OpenPgpKeyStore> keys_;
    PgpNative &native_;
    std::shared_ptr<NotificationExtensionKeys> notificationKeys_;

    QString ownJid_;
    std::optional<QString> publicKey_;
    std::optional<QString> privateKey_;
    std::optional<QString> password_;
    std::optional<QString> fingerprint_;
    std::optional<QString> recoveryCode_;
    QHash<QString, QString> peerKeys_;

    // Creating, loading and restoring the own key run one at a time, so two
    // callers never both create a key.
    vexal::AsyncLock ownKeyLock_;
};

} // namespace ostrel
