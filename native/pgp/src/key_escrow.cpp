/*
 * Locks an account's protected secret key into an armoured text that a recovery code or a password
 * can open, and opens it again. Locking first loads the key into a throwaway keyring to prove that
 * it holds a secret, then encrypts the original text to each passphrase that is not empty.
 * Unlocking hands RNP a single passphrase through a callback, then checks the message's protection
 * and the kind of key inside before returning anything. A typed recovery code has to go through
 * the same normalisation on both sides, since unlocking takes its passphrase literally.
 */
#include "key_escrow.h"

#include "pgp_error.h"
#include "rnp_resources.h"

#include <cstring>

namespace ostrel::pgp {

namespace {

struct EncryptDeleter {
    void operator()(rnp_op_encrypt_st *op) const noexcept { rnp_op_encrypt_destroy(op); }
};
struct VerifyDeleter {
    void operator()(rnp_op_verify_st *op) const noexcept { rnp_op_verify_destroy(op); }
};

// The escrow lives on the server, so a guessed passphrase must stay expensive
// to try; 16 Mi hashed bytes cost a device a fraction of a second.
constexpr std::size_t kEscrowIterations = 16777216;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '-'; }

// Hands out the passphrase once: RNP asks again after a wrong one, which
// would otherwise loop.
struct PassphraseOffer {
    // Borrowed, not copied: the string must stay alive until the operation that may call the
    // provider has finished.
    const char *passphrase;
    bool offered = false;
};

// RNP calls this when it needs a passphrase, and false means none is given. Only the request for a
// password-encrypted message is answered, so a request to unlock a secret key gets nothing.
bool offerPassphrase(rnp_ffi_t, void *context, rnp_key_handle_t, const char *purpose, char *buffer,
                     std::size_t bufferSize) {
    auto *offer = static_cast<PassphraseOffer *>(context);
    if (offer->offered || std::strcmp(purpose, "decrypt (symmetric)") != 0)
        return false;
    const auto length = std::strlen(offer->passphrase);
    // The terminator is copied too, so a passphrase of 20 bytes needs a buffer of 21. One that
    // does not fit is refused rather than cut short.
    if (length + 1 > bufferSize)
        return false;
    std::memcpy(buffer, offer->passphrase, length + 1);
    offer->offered = true;
    return true;
}

// The unlocked text must be a protected secret key: nothing else may end up
// stored as the account's key.
void requireProtectedSecretKey(const SecretBytes &key) {
    // A ring of its own means the answers below concern only the key just unlocked.
    Keyring ring;
    const auto primaries = ring.importKeys(key.data(), key.size(), RNP_LOAD_SAVE_SECRET_KEYS);
    const auto primary = ring.key(primaries.front());
    bool secret = false;
    bool isProtected = false;
    if (rnp_key_have_secret(primary.get(), &secret) != RNP_SUCCESS || !secret ||
        rnp_key_is_protected(primary.get(), &isProtected) != RNP_SUCCESS || !isProtected)
        throw PgpError("escrow does not hold a protected secret key");
}

} // namespace

SecretString escrowPassphrase(const char *recoveryCode) {
    SecretString passphrase;
    // The result is never longer than the input, so the secret is not moved to a larger buffer
    // while it grows.
    passphrase.reserve(std::strlen(recoveryCode));
    for (const char *c = recoveryCode; *c != '\0'; ++c) {
        if (isBlank(*c))
            continue;
        // Only ASCII letters are raised, independent of the locale: "ab-c 1" becomes "ABC1", and
        // bytes of other UTF-8 characters pass unchanged.
        passphrase.push_back(*c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c);
    }
    return passphrase;
}

std::string escrowSecret(const char *privateKey, const char *recoveryCode, const char *password) {
    {
        Keyring probe;
        const auto primaries = probe.importKeys(privateKey, std::strlen(privateKey), RNP_LOAD_SAVE_SECRET_KEYS);
        bool secret = false;
        if (rnp_key_have_secret(probe.key(primaries.front()).get(), &secret) != RNP_SUCCESS || !secret)
            throw PgpError("no secret key to escrow");
    }
    // Tested after normalisation, so a code of only blanks and dashes, such as "- -", counts as
    // absent and the password must then be present.
    const auto code = escrowPassphrase(recoveryCode);
    if (code.empty() && std::strlen(password) == 0)
        throw PgpError("no passphrase for the escrow");

    Keyring ring;
    auto input = inputFrom(privateKey, std::strlen(privateKey));
    auto output = outputToMemory();
    rnp_op_encrypt_t op = nullptr;
    check(rnp_op_encrypt_create(&op, ring.ffi(), input.get(), output.get()), "cannot set up the escrow");
    const std::unique_ptr<rnp_op_encrypt_st, EncryptDeleter> encrypt(op);
    // The recovery code first: GnuPG only tries the first passphrase of a message.
    if (!code.empty())
        check(rnp_op_encrypt_add_password(encrypt.get(), code.c_str(), "SHA256", kEscrowIterations, "AES256"),
                   "cannot set up the escrow");
    // The password is used exactly as given, unlike the code: case, blanks and dashes in it
    // matter.
    if (std::strlen(password) > 0)
        check(rnp_op_encrypt_add_password(encrypt.get(), password, "SHA256", kEscrowIterations, "AES256"),
                   "cannot set up the escrow");
    check(rnp_op_encrypt_set_armor(encrypt.get(), true), "cannot set up the escrow");
    check(rnp_op_encrypt_set_cipher(encrypt.get(), "AES256"), "cannot set up the escrow");
    // Without AEAD the message carries the older MDC integrity check, which the protection test in
    // unlockEscrow accepts.
    check(rnp_op_encrypt_set_aead(encrypt.get(), "None"), "cannot set up the escrow");
    check(rnp_op_encrypt_execute(encrypt.get()), "escrow encryption failed");
    return memoryOutputText(output.get());
}

SecretString unlockEscrow(const char *escrow, const char *passphrase) {
    if (std::strlen(passphrase) == 0)
        throw PgpError("empty passphrase");
    Keyring ring;
    PassphraseOffer offer{passphrase};
    check(rnp_ffi_set_pass_provider(ring.ffi(), offerPassphrase, &offer), "cannot set up the escrow");

    // Declared outside the block because the output writes into it; the operation and then the
    // output are gone before the bytes are read.
    SecretBytes key;
    auto input = inputFrom(escrow, std::strlen(escrow));
    {
        auto output = outputTo(key);
        rnp_op_verify_t op = nullptr;
        check(rnp_op_verify_create(&op, ring.ffi(), input.get(), output.get()), "cannot read the escrow");
        const std::unique_ptr<rnp_op_verify_st, VerifyDeleter> verify(op);
        check(rnp_op_verify_execute(verify.get()), "wrong passphrase for the escrow");
        char *mode = nullptr;
        bool valid = false;
        check(rnp_op_verify_get_protection_info(verify.get(), &mode, nullptr, &valid), "cannot read the escrow");
        const RnpText modeText(mode);
        // An unencrypted message runs through without asking for a passphrase and reports the mode
        // "none", so a successful run alone does not prove that the passphrase opened anything.
        if (!valid || modeText == nullptr || std::strcmp(modeText.get(), "none") == 0)
            throw PgpError("escrow is not encrypted with integrity protection");
    }
    requireProtectedSecretKey(key);
    return SecretString(reinterpret_cast<const char *>(key.data()), key.size());
}

} // namespace ostrel::pgp
