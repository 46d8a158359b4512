/*
 * Adapts the OpenPGP service to the narrow interface the messaging code uses, passing each call on
 * and awaiting its task. The service is borrowed and must outlive this object. The only thing
 * managed here is the connection that reports a new key's recovery code.
 */
#include "data/network/openpgp_message_crypto.h"

#include "crypto/openpgp_service.h"

namespace ostrel {

OpenPgpMessageCrypto::OpenPgpMessageCrypto(OpenPgpService &pgp) : pgp_(pgp) {}

// Without this the service would go on calling the listener after this object is gone.
OpenPgpMessageCrypto::~OpenPgpMessageCrypto() { QObject::disconnect(backupConnection_); }

bool OpenPgpMessageCrypto::isAvailable() const { return pgp_.isNativeAvailable(); }
// A private key counts as present once the service reports itself ready.
bool OpenPgpMessageCrypto::hasPrivateKey() const { return pgp_.isReady(); }
std::optional<QString> OpenPgpMessageCrypto::publicKey() const { return pgp_.publicKey(); }
std::optional<QString> OpenPgpMessageCrypto::recoveryCode() const { return pgp_.recoveryCode(); }
bool OpenPgpMessageCrypto::hasPeerKey(const QString &bareJid) const { return pgp_.hasPeerKey(bareJid); }
void OpenPgpMessageCrypto::registerPeerKey(const QString &bareJid, const QString &key) {
    pgp_.registerPeerKey(bareJid, key);
}

QCoro::Task<> OpenPgpMessageCrypto::preloadPeerKeys() {
    auto task = pgp_.preloadPeerKeys();
    co_await std::move(task);
}

QCoro::Task<bool> OpenPgpMessageCrypto::hasLocalKey(QString ownJid) {
    auto task = pgp_.hasLocalKey(ownJid);
    co_return co_await std::move(task);
}

QCoro::Task<bool> OpenPgpMessageCrypto::ensureKey(QString ownJid, QString password) {
    auto task = pgp_.ensureKey(ownJid, password);
    co_return co_await std::move(task);
}

// `directory` stays a reference across the wait, so the caller must keep it alive until the task
// has finished; the other arguments are copies.
QCoro::Task<> OpenPgpMessageCrypto::initializeOwnKey(QString ownJid, QString password,
                                                     std::optional<QString> recoveryCode, KeyDirectory &directory) {
    auto task = pgp_.initializeOwnKey(ownJid, password, recoveryCode, directory);
    co_await std::move(task);
}

QCoro::Task<QString> OpenPgpMessageCrypto::escrowBlob() {
    auto task = pgp_.escrowBlob();
    co_return co_await std::move(task);
}

// An exception from the service passes through co_await to the caller, which keeps the interface's
// promise to throw when encryption fails.
QCoro::Task<QString> OpenPgpMessageCrypto::encryptTo(QString jid, QString plaintext) {
    auto task = pgp_.encryptTo(jid, plaintext);
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<QString>> OpenPgpMessageCrypto::decryptFrom(QString ciphertext, QString signerJid) {
    auto task = pgp_.decryptFrom(ciphertext, signerJid);
    co_return co_await std::move(task);
}

void OpenPgpMessageCrypto::setKeyBackupListener(std::function<void(const QString &)> listener) {
    // Dropping the old connection first leaves at most one listener, so a code is not reported
    // twice. An empty function therefore just removes the listener.
    QObject::disconnect(backupConnection_);
    if (listener)
        backupConnection_ = QObject::connect(&pgp_, &OpenPgpService::keyBackupRequired, std::move(listener));
}

} // namespace ostrel
