/*
 * Manages the account's own OpenPGP key and the cached peer keys, and encrypts and decrypts
 * messages with them. The own key, its recovery code and its fingerprint live in members that
 * _loadFrom fills and _persist writes to the key store. ensureKey, importKey,
 * importKeyWithPassword and applyPublicKey change them under ownKeyLock_; _ensureKey and _restore
 * expect that lock to be held. initializeOwnKey calls these in turn to settle on a local, an
 * escrowed or a new key. Encryption, decryption, key generation and escrow work run on a worker
 * with copied inputs.
 */
#include "crypto/openpgp_service.h"

#include "crypto/key_directory.h"
#include "crypto/notification_extension_keys.h"
#include "crypto/openpgp_key_store.h"
#include "crypto/pgp_exception.h"
#include "crypto/pgp_native.h"
#include "crypto/recovery_code.h"
#include "crypto/worker_task.h"

#include <QCoro/QCoroFuture>
#include "data/local/secure_store.h"

#include "vexal/log/log.h"

#include <QPointer>

namespace ostrel {

namespace {

// A peer's address without its resource: the text before the first "/".
QString bare(const QString &jid) {
    const auto slash = jid.indexOf(QLatin1Char('/'));
    return slash < 0 ? jid : jid.left(slash);
}

QString errorText(const std::exception &error) { return QString::fromUtf8(error.what()); }

void warn(const QString &text) { vexal::Log::current().warning(text); }

} // namespace

OpenPgpService::OpenPgpService(std::shared_ptr<OpenPgpKeyStore> keys, PgpNative &native,
                               std::shared_ptr<NotificationExtensionKeys> notificationKeys, QObject *parent)
    : QObject(parent), keys_(std::move(keys)), native_(native), notificationKeys_(std::move(notificationKeys)) {}

OpenPgpService::~OpenPgpService() = default;

bool OpenPgpService::isNativeAvailable() const { return native_.isAvailable(); }

bool OpenPgpService::isReady() const { return privateKey_ && !privateKey_->isEmpty(); }

QCoro::Task<bool> OpenPgpService::hasLocalKey(QString ownJid) {
    auto awaited = keys_->getMyKey(std::move(ownJid));
    const auto stored = co_await std::move(awaited);
    co_return stored && stored->privateKeyEncrypted && !stored->privateKeyEncrypted->isEmpty();
}

QCoro::Task<bool> OpenPgpService::ensureKey(QString ownJid, QString password) {
    // Held until the whole check-and-create is done; two calls at once could otherwise both find
    // no key and generate two different ones.
    const auto guard = co_await ownKeyLock_.lock();
    auto ensure = _ensureKey(ownJid, password);
    const bool created = co_await std::move(ensure);
    co_return created;
}

QCoro::Task<bool> OpenPgpService::_ensureKey(QString ownJid, QString password) {
    ownJid_ = ownJid;
    password_ = password;
    // The service may be destroyed while the coroutine waits, so self is checked before members
    // are touched again.
    QPointer self(this);
    auto awaited = keys_->getMyKey(ownJid);
    const auto stored = co_await std::move(awaited);
    if (!self)
        co_return false;
    // An empty stored private key is as good as none: a key is created instead.
    if (stored && stored->privateKeyEncrypted && !stored->privateKeyEncrypted->isEmpty()) {
        _loadFrom(stored->publicKey.value_or(QString()), stored->recoveryCode.value_or(QString()),
                  *stored->privateKeyEncrypted, stored->fingerprint);
        _shareWithNotificationExtension();
        co_return false;
    }

    // The job captures this pointer and copies of the texts, not the service, so it does not
    // depend on the service staying alive; the native object must outlive the job.
    PgpNative *native = &native_;
    auto generation = startOnWorker([native, ownJid, password] { return native->generateKey(ownJid, password); });
    const auto bundle = (co_await generation).take();
    if (!self)
        co_return false;
    // A new key gets its recovery code here. It stays in recoveryCode_, where _initializeOwnKey
    // picks it up for the backup signal.
    _loadFrom(bundle.publicKey, generateRecoveryCode(), bundle.privateKey, bundle.fingerprint);
    co_await _persist();
    if (!self)
        co_return true;
    _shareWithNotificationExtension();
    co_return true;
}

QCoro::Task<> OpenPgpService::preloadPeerKeys() {
    QPointer self(this);
    const auto stored = co_await keys_->getAllPeerKeys();
    if (!self)
        co_return;
    // Addresses are used as stored, so they must be bare: lookups strip the resource and would
    // miss an entry such as "user@host/phone".
    for (const auto &key : stored) {
        if (!key.jid.isEmpty() && key.publicKey && !key.publicKey->isEmpty())
            peerKeys_.insert(key.jid, *key.publicKey);
    }
}

void OpenPgpService::registerPeerKey(const QString &jid, const QString &key) {
    // An empty key would only hide that the peer still needs one.
    if (key.isEmpty())
        return;
    peerKeys_.insert(bare(jid), key);
}

bool OpenPgpService::hasPeerKey(const QString &jid) const { return peerKeys_.contains(bare(jid)); }

QCoro::Task<QString> OpenPgpService::encryptTo(QString jid, QString plaintext) {
    const auto peer = bare(jid);
    // Fails before any work starts when no key is registered for the bare address. The job below
    // gets its own copy of the key, because peerKeys_ may change while the worker runs.
    const auto found = peerKeys_.constFind(peer);
    if (found == peerKeys_.cend())
        throw PgpException(QStringLiteral("no key for ") + peer);
    PgpNative *native = &native_;
    auto encryption = startOnWorker([native, key = *found, privateKey = privateKey_.value_or(QString()),
                                     password = password_.value_or(QString()), plaintext] {
        return native->encryptSign(key, privateKey, password, plaintext);
    });
    auto ciphertext = (co_await encryption).take();
    co_return ciphertext;
}

QCoro::Task<std::optional<QString>> OpenPgpService::decryptFrom(QString ciphertext, QString signerJid) {
    if (!privateKey_)
        co_return std::nullopt;
    // A sender without a cached key is checked against the own public key, which lets messages
    // signed by this account be verified even if its address has no entry.
    QString signerKey = peerKeys_.value(bare(signerJid));
    if (signerKey.isEmpty())
        signerKey = publicKey_.value_or(QString());
    // Without any key to check the signature with, the message cannot be
    // attributed to its sender: it is not accepted unverified.
    if (signerKey.isEmpty())
        co_return std::nullopt;
    PgpNative *native = &native_;
    auto decryption = startOnWorker([native, privateKey = *privateKey_, password = password_.value_or(QString()),
                                     ciphertext, signerKey] {
        return native->decryptVerify(privateKey, password, ciphertext, signerKey);
    });
    // An error is not passed on: it gives the same empty answer as a missing key, so the caller
    // cannot tell the two apart.
    auto outcome = co_await decryption;
    if (outcome.error)
        co_return std::nullopt;
    co_return std::move(outcome.value);
}

QCoro::Task<QString> OpenPgpService::escrowBlob() {
    if (!privateKey_)
        throw PgpException(QStringLiteral("no secret key to escrow"));
    PgpNative *native = &native_;
    auto escrow = startOnWorker([native, privateKey = *privateKey_, code = recoveryCode_.value_or(QString()),
                                 password = password_.value_or(QString())] {
        return native->escrowSecret(privateKey, code, password);
    });
    auto blob = (co_await escrow).take();
    co_return blob;
}

QCoro::Task<QString> OpenPgpService::importKey(QString ownJid, QString password, QString recoveryCode, QString blob,
                                               std::optional<QString> publicKey) {
    const auto guard = co_await ownKeyLock_.lock();
    PgpNative *native = &native_;
    // Unlocking works on local values alone. The members change only in _restore, so the key in
    // use stays in place while the worker runs.
    auto unlock = startOnWorker([native, blob, recoveryCode] { return native->unlockEscrowed(blob, recoveryCode); });
    auto privateKey = (co_await unlock).take();
    auto restore = _restore(ownJid, password, privateKey, recoveryCode, publicKey);
    auto restored = co_await std::move(restore);
    co_return restored;
}

QCoro::Task<QString> OpenPgpService::importKeyWithPassword(QString ownJid, QString password, QString blob,
                                                           std::optional<QString> publicKey) {
    const auto guard = co_await ownKeyLock_.lock();
    PgpNative *native = &native_;
    auto unlock = startOnWorker([native, blob, password] { return native->unlockEscrowedWithPassword(blob, password); });
    auto privateKey = (co_await unlock).take();
    // This device does not learn the recovery code from a password restore.
    auto restore = _restore(ownJid, password, privateKey, QString(), publicKey);
    auto restored = co_await std::move(restore);
    co_return restored;
}

QCoro::Task<QString> OpenPgpService::_restore(QString ownJid, QString password, QString privateKey,
                                              QString recoveryCode, std::optional<QString> publicKey) {
    // A published public key of another key pair would make the own
    // fingerprint lie: peers would encrypt to a key this device cannot read.
    if (publicKey && !publicKey->isEmpty()) {
        // Relies on the native fingerprint being the same for the public and the private half of
        // one pair. With F1 published and F2 restored the import throws; the comparison needs both
        // values and is skipped when either cannot be computed.
        const auto published = _fingerprintOf(*publicKey);
        const auto restored = _fingerprintOf(privateKey);
        if (published && restored && *published != *restored)
            throw PgpException(QStringLiteral("escrowed key does not match the published public key"));
    }
    // Up to this point nothing has been changed, so a mismatch leaves the loaded key and the store
    // as they were.
    ownJid_ = ownJid;
    password_ = password;
    // The fingerprint is left for _loadFrom to work out from the public key. Without a published
    // key there is none until applyPublicKey supplies it.
    _loadFrom(publicKey.value_or(QString()), recoveryCode, privateKey, std::nullopt);
    QPointer self(this);
    co_await _persist();
    if (self)
        _shareWithNotificationExtension();
    co_return privateKey;
}

QCoro::Task<> OpenPgpService::applyPublicKey(QString key) {
    if (key.isEmpty())
        co_return;
    const auto guard = co_await ownKeyLock_.lock();
    const auto published = _fingerprintOf(key);
    if (privateKey_ && published) {
        const auto own = _fingerprintOf(*privateKey_);
        if (own && *own != *published) {
            warn(QStringLiteral("[openpgp] published public key belongs to another key; not adopted"));
            co_return;
        }
    }
    publicKey_ = key;
    if (published)
        fingerprint_ = published;
    co_await _persist();
}

bool OpenPgpService::matchesPublishedPublic(const QString &key) const {
    // An unknown own fingerprint counts as a mismatch, and so does a key that cannot be read;
    // _initializeOwnKey then turns to the escrow.
    if (!fingerprint_ || fingerprint_->isEmpty())
        return false;
    const auto published = _fingerprintOf(key);
    return published && *published == *fingerprint_;
}

QCoro::Task<> OpenPgpService::initializeOwnKey(QString ownJid, QString password, std::optional<QString> recoveryCode,
                                               KeyDirectory &directory) {
    if (!native_.isAvailable())
        co_return;
    try {
        // Trimming turns a code of nothing but spaces into an empty one, which skips the
        // recovery-code restore. Errors end in the log, so a caller learns the outcome from
        // isReady(), not from an exception. The directory is held by reference and must stay alive
        // until the task ends.
        auto initialisation = _initializeOwnKey(ownJid, password, recoveryCode.value_or(QString()).trimmed(), directory);
        co_await std::move(initialisation);
    } catch (const std::exception &error) {
        warn(QStringLiteral("[openpgp] key init failed: ") + errorText(error));
    }
}

QCoro::Task<> OpenPgpService::_initializeOwnKey(QString ownJid, QString password, QString code,
                                                KeyDirectory &directory) {
    QPointer self(this);
    co_await preloadPeerKeys();
    if (!self)
        co_return;
    auto published = co_await directory.fetchOwnPublicBundle();
    const auto blob = co_await directory.fetchOwnSecretBundle();
    if (!self)
        co_return;

    bool keepLocal = false;
    auto hasLocal = hasLocalKey(ownJid);
    if (co_await std::move(hasLocal)) {
        auto awaited = ensureKey(ownJid, password);
        co_await std::move(awaited);
        if (!self)
            co_return;
        // Nothing published, which is also the answer after a time-out, keeps the local key, as
        // does a matching fingerprint. With local F1 and published F2, keepLocal is false and the
        // escrow is tried next.
        keepLocal = !published || published->isEmpty() || matchesPublishedPublic(*published);
        if (!keepLocal)
            warn(QStringLiteral("[openpgp] local key != PEP public; restoring from escrow"));
    }

    if (!keepLocal) {
        bool restored = false;
        // The recovery code goes first and the account password second; a failure of either is
        // logged and leads on to the next way.
        if (!code.isEmpty() && blob) {
            try {
                auto awaited = importKey(ownJid, password, code, *blob, published);
                co_await std::move(awaited);
                restored = true;
            } catch (const std::exception &error) {
                warn(QStringLiteral("[openpgp] recovery-code restore failed: ") + errorText(error));
            }
        }
        if (!self)
            co_return;
        if (!restored && blob) {
            try {
                auto awaited = importKeyWithPassword(ownJid, password, *blob, published);
                co_await std::move(awaited);
                restored = true;
            } catch (const std::exception &error) {
                warn(QStringLiteral("[openpgp] password escrow restore failed: ") + errorText(error));
            }
        }
        if (!self)
            co_return;
        if (restored) {
            // The import had no public key to store if the first fetch found none, so the
            // directory is asked once more and applyPublicKey fills the gap.
            if (publicKey_.value_or(QString()).isEmpty()) {
                if (!published)
                    published = co_await directory.fetchOwnPublicBundle();
                if (!self)
                    co_return;
                if (published) {
                    auto awaited = applyPublicKey(*published);
                    co_await std::move(awaited);
                }
            }
        } else {
            // Reached when no escrow was restored. A device whose local key did not match gets
            // that key loaded again, and created is false; only a device without a stored key gets
            // a new one and asks for a backup.
            auto awaited = ensureKey(ownJid, password);
            const bool created = co_await std::move(awaited);
            if (!self)
                co_return;
            if (created && !recoveryCode_.value_or(QString()).isEmpty())
                Q_EMIT keyBackupRequired(*recoveryCode_);
        }
    }
    if (!self)
        co_return;

    // Runs for a kept, a restored and a new key alike, so the directory is offered the key this
    // device holds.
    co_await directory.publishOwnKey();
    if (!self)
        co_return;
    _shareWithNotificationExtension();
    const auto flag = [](bool value) { return QString::fromLatin1(value ? "true" : "false"); };
    warn(QStringLiteral("[openpgp] init done ready=") + flag(isReady()) + QStringLiteral(" native=") +
         flag(native_.isAvailable()) + QStringLiteral(" fp=") + fingerprint_.value_or(QString()));
}

void OpenPgpService::_loadFrom(const QString &publicKey, const QString &recoveryCode, const QString &privateKey,
                               const std::optional<QString> &fingerprint) {
    // All four values are replaced together so that none is left over from an earlier key. This
    // changes memory only; a caller with new values must call _persist afterwards.
    publicKey_ = publicKey;
    recoveryCode_ = recoveryCode;
    privateKey_ = privateKey;
    fingerprint_ = fingerprint;
    if (!publicKey.isEmpty() && fingerprint_.value_or(QString()).isEmpty()) {
        if (const auto computed = _fingerprintOf(publicKey))
            fingerprint_ = computed;
    }
}

QCoro::Task<> OpenPgpService::_persist() {
    // Without an address or a private key there is no record to write; a public key applied before
    // any key was loaded stays in memory only.
    if (ownJid_.isEmpty() || !privateKey_)
        co_return;
    MyKey key;
    key.jid = ownJid_;
    key.publicKey = publicKey_;
    key.privateKeyEncrypted = privateKey_;
    key.fingerprint = fingerprint_;
    // An empty code is stored as such: a code kept from an earlier key must not outlive it.
    key.recoveryCode = recoveryCode_.value_or(QString());
    // co_await is not allowed inside a catch block, so the handler only notes the refusal and the
    // second save follows after it.
    bool codeRefused = false;
    try {
        auto awaited = keys_->saveMyKey(key);
        co_await std::move(awaited);
    } catch (const SecureStoreError &error) {
        // The key itself must not be lost because the keychain refused the
        // code: it is kept without it (the code stays in memory for this
        // session and is shown to the user).
        warn(QStringLiteral("[openpgp] recovery code not kept: ") + errorText(error));
        codeRefused = true;
    }
    if (codeRefused) {
        key.recoveryCode.reset();
        auto awaited = keys_->saveMyKey(key);
        co_await std::move(awaited);
    }
}

void OpenPgpService::_shareWithNotificationExtension() {
    // Does nothing until key and password are both set, or when no extension store was supplied.
    if (notificationKeys_ && privateKey_ && password_)
        notificationKeys_->storeNseKeys(*password_, *privateKey_);
}

std::optional<QString> OpenPgpService::_fingerprintOf(const QString &key) const {
    // Turns a key that cannot be read into none, which callers treat as "unknown". Unlike
    // encryption and key generation, this runs on the calling thread.
    try {
        return native_.fingerprint(key);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace ostrel
