/*
 * Loads the OpenPGP library on demand, resolves its symbols and runs its C functions on Qt
 * strings. An operation takes its function pointer from _bindings(), which loads and binds under
 * the mutex on first use; _call() then copies the texts into C blocks, runs the function and hands
 * the reply to decodePgpReply(). The mutex covers only loading and binding, not the library calls,
 * so operations from several threads can overlap inside the library.
 */
#include "crypto/pgp_native.h"

#include "crypto/pgp_exception.h"
#include "crypto/pgp_library_locator.h"
#include "crypto/pgp_reply.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLibrary>

#include <cstdlib>
#include <cstring>

namespace ostrel {

namespace {

// One argument as the library expects it: zero-filled C heap, UTF-8, NUL at
// the end. Arguments carry passwords and keys, so the block is wiped before
// it is freed.
class CArgument {
public:
    // The size counts UTF-8 bytes, not QString characters: "é" is one character but gives size_ 2
    // and a block of 3 bytes. The extra byte, zeroed by calloc(), is the terminator that memcpy()
    // does not write.
    explicit CArgument(const QString &text) {
        QByteArray utf8 = text.toUtf8();
        size_ = static_cast<std::size_t>(utf8.size());
        bytes_ = static_cast<char *>(std::calloc(size_ + 1, 1));
        if (bytes_ == nullptr)
            throw PgpException(QStringLiteral("OpenPGP: out of memory"));
        std::memcpy(bytes_, utf8.constData(), size_);
        // The QByteArray is a second copy of the text, so it is wiped as soon as the block holds
        // the bytes.
        utf8.fill('\0');
    }
    ~CArgument() {
        // Writes through a volatile pointer cannot be dropped as dead stores, which a compiler may
        // do with a plain clear right before free().
        volatile char *bytes = bytes_;
        for (std::size_t index = 0; index < size_; ++index)
            bytes[index] = '\0';
        std::free(bytes_);
    }
    // A copy would hold the same pointer and free it twice.
    CArgument(const CArgument &) = delete;
    CArgument &operator=(const CArgument &) = delete;

    const char *get() const noexcept { return bytes_; }

private:
    char *bytes_ = nullptr;
    std::size_t size_ = 0;
};

// Function is deduced from the slot, so the cast takes the signature declared in the library's
// header.
template <typename Function> void bind(QLibrary &library, Function &slot, const char *symbol) {
    slot = reinterpret_cast<Function>(library.resolve(symbol));
    if (slot == nullptr)
        throw PgpException(QStringLiteral("OpenPGP: missing symbol ") + QString::fromLatin1(symbol));
}

template <typename Function, typename... Arguments> char *invoke(Function function, const Arguments &...arguments) {
    return function(arguments.get()...);
}

// A member that is absent or not a string fails; an empty string passes.
QString bundleMember(const QJsonObject &bundle, const char *name) {
    const auto value = bundle.value(QLatin1String(name));
    if (!value.isString())
        throw PgpException(QStringLiteral("OpenPGP: key bundle without ") + QString::fromLatin1(name));
    return value.toString();
}

} // namespace

PgpNative::PgpNative() : PgpNative(Search{&PgpLibraryLocator::searchAllowed, &PgpLibraryLocator::candidates}) {}

PgpNative::PgpNative(Search search) : search_(std::move(search)) {}

// Defined here, where QLibrary is a complete type, because unique_ptr needs that to delete it.
PgpNative::~PgpNative() = default;

PgpNative &PgpNative::shared() {
    static PgpNative native;
    return native;
}

// Loads without binding, so true does not promise that every symbol exists; a missing one surfaces
// at the first operation.
bool PgpNative::isAvailable() {
    std::lock_guard lock(mutex_);
    return _load();
}

// The caller must hold mutex_, since library_ is read and set here without locking.
bool PgpNative::_load() {
    if (library_)
        return true;
    try {
        if (!search_.allowed())
            return false;
        for (const auto &candidate : search_.candidates()) {
            auto library = std::make_unique<QLibrary>(candidate);
            if (library->load()) {
                // Stored only after load() succeeded, so a non-null library_ means a loaded one.
                library_ = std::move(library);
                return true;
            }
        }
    } catch (...) {
        // Any failure of the search leaves the library unavailable for this check.
    }
    return false;
}

const PgpNative::Bindings &PgpNative::_bindings() {
    std::lock_guard lock(mutex_);
    if (bindings_)
        return *bindings_;
    if (!_load())
        throw PgpException(QStringLiteral("PGP native library not available"));
    // Every symbol must be there, also those the client never calls.
    Bindings bindings;
    // The pointers go into a local first: if a bind() throws, bindings_ stays empty and the next
    // operation binds again from the start.
    bind(*library_, bindings.generateKey, "ostrel_pgp_generate_key");
    bind(*library_, bindings.encryptSign, "ostrel_pgp_encrypt_sign");
    bind(*library_, bindings.decryptVerify, "ostrel_pgp_decrypt_verify");
    bind(*library_, bindings.fingerprint, "ostrel_pgp_fingerprint");
    bind(*library_, bindings.escrowSecret, "ostrel_pgp_escrow_secret");
    bind(*library_, bindings.unlockEscrowedWithPassword, "ostrel_pgp_unlock_escrowed_with_password");
    bind(*library_, bindings.unlockEscrowed, "ostrel_pgp_unlock_escrowed");
    bind(*library_, bindings.deriveEscrowPassphrase, "ostrel_pgp_derive_escrow_passphrase");
    bind(*library_, bindings.release, "ostrel_pgp_free");
    bindings_ = bindings;
    // The reference outlives the lock safely because bindings_ is never reset or reassigned once
    // it is set.
    return *bindings_;
}

template <typename Function, typename... Texts>
QString PgpNative::_call(Function function, const Texts &...texts) {
    const auto release = _bindings().release;
    // The argument blocks live until the call returns and are wiped right after.
    char *reply = invoke(function, CArgument(texts)...);
    return decodePgpReply(reply, release);
}

PgpKeyBundle PgpNative::generateKey(const QString &userId, const QString &password) {
    // The returned text is itself a JSON object, so it is parsed a second time after the reply
    // around it.
    const auto data = _call(_bindings().generateKey, userId, password);
    const auto document = QJsonDocument::fromJson(data.toUtf8());
    if (!document.isObject())
        throw PgpException(QStringLiteral("OpenPGP: key bundle is not a JSON object"));
    const auto bundle = document.object();
    return {bundleMember(bundle, "public_key"), bundleMember(bundle, "private_key"),
            bundleMember(bundle, "fingerprint")};
}

QString PgpNative::encryptSign(const QString &recipientPublicKey, const QString &privateKey, const QString &password,
                               const QString &plaintext) {
    return _call(_bindings().encryptSign, recipientPublicKey, privateKey, password, plaintext);
}

QString PgpNative::decryptVerify(const QString &privateKey, const QString &password, const QString &ciphertext,
                                 const QString &signerPublicKey) {
    return _call(_bindings().decryptVerify, privateKey, password, ciphertext, signerPublicKey);
}

QString PgpNative::fingerprint(const QString &publicKey) { return _call(_bindings().fingerprint, publicKey); }

QString PgpNative::escrowSecret(const QString &privateKey, const QString &recoveryCode, const QString &password) {
    return _call(_bindings().escrowSecret, privateKey, recoveryCode, password);
}

QString PgpNative::unlockEscrowedWithPassword(const QString &blob, const QString &password) {
    return _call(_bindings().unlockEscrowedWithPassword, blob, password);
}

QString PgpNative::unlockEscrowed(const QString &blob, const QString &recoveryCode) {
    return _call(_bindings().unlockEscrowed, blob, recoveryCode);
}

} // namespace ostrel
