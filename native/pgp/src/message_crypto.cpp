/*
 * Encrypts and signs outgoing text, and decrypts incoming text while checking who signed it. Both
 * directions lease a keyring prepared with the own key and the peer's key from a shared pool, and
 * hold the lease while they use the ring. RNP does the cryptography, but its success is not taken
 * as proof of integrity or authorship: decryption checks both itself before the plaintext leaves.
 * Reading a fingerprint needs no secret, so it uses a fresh ring instead of the pool.
 */
#include "message_crypto.h"

#include "message_keyring_pool.h"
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
using EncryptOp = std::unique_ptr<rnp_op_encrypt_st, EncryptDeleter>;
using VerifyOp = std::unique_ptr<rnp_op_verify_st, VerifyDeleter>;

constexpr const char *kBadRecipientKey = "recipient key is not an OpenPGP key";

// A failed query counts as not valid.
bool isValidKey(rnp_key_handle_st *key) {
    bool valid = false;
    return rnp_key_is_valid(key, &valid) == RNP_SUCCESS && valid;
}

// One good signature by the expected key is enough, and the others are skipped rather than held
// against the message. With two signatures, the first by an unknown key and the second by the
// expected one, the result is true.
bool signedBy(rnp_op_verify_st *op, const std::string &signerFingerprint) {
    std::size_t count = 0;
    if (rnp_op_verify_get_signature_count(op, &count) != RNP_SUCCESS)
        return false;
    for (std::size_t index = 0; index < count; ++index) {
        rnp_op_verify_signature_t signature = nullptr;
        if (rnp_op_verify_get_signature_at(op, index, &signature) != RNP_SUCCESS)
            continue;
        // RNP reports unknown or bad signers here while still handing out the plaintext.
        if (rnp_op_verify_signature_get_status(signature) != RNP_SUCCESS)
            continue;
        rnp_key_handle_t handle = nullptr;
        if (rnp_op_verify_signature_get_key(signature, &handle) != RNP_SUCCESS || handle == nullptr)
            continue;
        // Owns the handle from here, so it is released on each pass of the loop.
        const RnpKey key(handle);
        // Compares primary fingerprints, so a signature made by a signing subkey still matches the
        // key the caller named.
        if (primaryFingerprintOf(key.get()) == signerFingerprint)
            return true;
    }
    return false;
}

// Needs both a protection mode other than "none" and a check that passed; a failed query counts as
// unprotected.
bool integrityProtected(rnp_op_verify_st *op) {
    char *mode = nullptr;
    bool valid = false;
    if (rnp_op_verify_get_protection_info(op, &mode, nullptr, &valid) != RNP_SUCCESS)
        return false;
    const RnpText modeText(mode);
    return modeText && std::strcmp(modeText.get(), "none") != 0 && valid;
}

} // namespace

std::string encryptSign(const char *recipientPublicKey, const char *privateKey, const char *password,
                        const char *plaintext) {
    const auto keyring = MessageKeyringPool::shared().lease(privateKey, password, recipientPublicKey, kBadRecipientKey);
    // An empty text leaves the ring without a peer key rather than failing to prepare it.
    if (keyring->peerFingerprint().empty())
        throw PgpError(kBadRecipientKey);
    // This and the fingerprints are references into the leased keyring, so the lease has to
    // outlive them.
    auto &ring = keyring->ring();
    const auto &ownFingerprint = keyring->ownFingerprint();
    const auto &recipientFingerprint = keyring->peerFingerprint();
    const auto own = ring.key(ownFingerprint);
    const auto recipient = ring.key(recipientFingerprint);
    // Checked before any encryption starts, so text is never encrypted to a key that RNP considers
    // invalid, such as an expired or revoked one.
    if (!isValidKey(recipient.get()))
        throw PgpError("recipient key is not valid");

    auto input = inputFrom(plaintext, std::strlen(plaintext));
    auto output = outputToMemory();
    rnp_op_encrypt_t op = nullptr;
    check(rnp_op_encrypt_create(&op, ring.ffi(), input.get(), output.get()), "cannot set up encryption");
    const EncryptOp encrypt(op);
    check(rnp_op_encrypt_add_recipient(encrypt.get(), recipient.get()), "recipient key cannot encrypt");
    // When an account writes to itself both fingerprints are equal, and the key is already a
    // recipient from the line above.
    if (ownFingerprint != recipientFingerprint)
        check(rnp_op_encrypt_add_recipient(encrypt.get(), own.get()), "own key cannot encrypt");
    check(rnp_op_encrypt_add_signature(encrypt.get(), own.get(), nullptr), "own key cannot sign");
    check(rnp_op_encrypt_set_armor(encrypt.get(), true), "cannot set up encryption");
    check(rnp_op_encrypt_set_cipher(encrypt.get(), "AES256"), "cannot set up encryption");
    check(rnp_op_encrypt_set_hash(encrypt.get(), "SHA256"), "cannot set up encryption");
    // Integrity by MDC rather than AEAD: every OpenPGP implementation in use reads it.
    check(rnp_op_encrypt_set_aead(encrypt.get(), "None"), "cannot set up encryption");
    check(rnp_op_encrypt_execute(encrypt.get()), "encryption failed");
    return memoryOutputText(output.get());
}

SecretString decryptVerify(const char *privateKey, const char *password, const char *ciphertext,
                           const char *signerPublicKey) {
    const auto keyring =
        MessageKeyringPool::shared().lease(privateKey, password, signerPublicKey, "signer key is not an OpenPGP key");
    auto &ring = keyring->ring();
    // Stays empty when no signer key was given, which turns off the signature check below but not
    // the integrity check.
    const auto &signerFingerprint = keyring->peerFingerprint();

    SecretBytes plaintext;
    auto input = inputFrom(ciphertext, std::strlen(ciphertext));
    {
        auto output = outputTo(plaintext);
        rnp_op_verify_t op = nullptr;
        check(rnp_op_verify_create(&op, ring.ffi(), input.get(), output.get()), "cannot set up decryption");
        const VerifyOp verify(op);
        // Signatures are judged below against the one expected signer.
        check(rnp_op_verify_set_flags(verify.get(), RNP_VERIFY_IGNORE_SIGS_ON_DECRYPT), "cannot set up decryption");
        check(rnp_op_verify_execute(verify.get()), "cannot decrypt the message");
        // A message that is merely signed also executes without error, but its mode is "none", so
        // it is refused here.
        if (!integrityProtected(verify.get()))
            throw PgpError("message is not encrypted with integrity protection");
        // Runs before the plaintext is copied out: on a throw the caller gets the error and none
        // of the text.
        if (!signerFingerprint.empty() && !signedBy(verify.get(), signerFingerprint))
            throw PgpError("signature not valid");
    }
    // The buffer has no terminator, so the length is passed, which also keeps NUL bytes inside the
    // text.
    return SecretString(reinterpret_cast<const char *>(plaintext.data()), plaintext.size());
}

std::string fingerprint(const char *publicKey) {
    Keyring ring;
    // Loads only public keys, and the first imported primary decides the answer when the text
    // holds several.
    return ring.importKeys(publicKey, std::strlen(publicKey), RNP_LOAD_SAVE_PUBLIC_KEYS).front();
}

} // namespace ostrel::pgp
