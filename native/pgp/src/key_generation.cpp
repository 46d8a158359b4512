/*
 * Makes a signing primary key and an encryption subkey in a temporary keyring, then returns both
 * halves as armoured text with the primary's fingerprint. Both generations share one final
 * sequence of settings and execution. The order matters: the subkey is bound to a finished
 * primary, protection follows once both exist, and the secret export comes last so that it holds
 * only protected material.
 */
#include "key_generation.h"

#include "pgp_error.h"
#include "rnp_resources.h"

#include <cstring>

namespace ostrel::pgp {

namespace {

struct GenerateDeleter {
    void operator()(rnp_op_generate_st *op) const noexcept { rnp_op_generate_destroy(op); }
};
using GenerateOp = std::unique_ptr<rnp_op_generate_st, GenerateDeleter>;

// Takes the operation over, so it is destroyed on return or on a throw, while the key handle it
// produced passes to the caller.
RnpKey runGeneration(GenerateOp op) {
    check(rnp_op_generate_set_hash(op.get(), "SHA256"), "cannot set up key generation");
    // RNP's default lifetime is two years; an expired key would silently end
    // encrypted messaging, and nothing here renews keys.
    check(rnp_op_generate_set_expiration(op.get(), 0), "cannot set up key generation");
    check(rnp_op_generate_execute(op.get()), "key generation failed");
    rnp_key_handle_t key = nullptr;
    check(rnp_op_generate_get_key(op.get(), &key), "key generation failed");
    return RnpKey(key);
}

void protect(rnp_key_handle_st *key, const char *password) {
    // The null mode and the zero iteration count leave both choices to RNP's defaults.
    check(rnp_key_protect(key, password, "AES256", nullptr, "SHA256", 0), "cannot protect the secret key");
}

} // namespace

GeneratedKey generateKey(const char *bareJid, const char *password) {
    if (std::strlen(bareJid) == 0)
        throw PgpError("empty user id");
    // The secret key is stored and escrowed only in protected form.
    if (std::strlen(password) == 0)
        throw PgpError("empty password");
    std::string userId = bareJid;
    if (userId.rfind("xmpp:", 0) != 0)
        userId = "xmpp:" + userId;

    Keyring ring;
    rnp_op_generate_t op = nullptr;
    check(rnp_op_generate_create(&op, ring.ffi(), "EDDSA"), "cannot set up key generation");
    GenerateOp primaryOp(op);
    check(rnp_op_generate_set_userid(primaryOp.get(), userId.c_str()), "cannot set the user id");
    check(rnp_op_generate_add_usage(primaryOp.get(), "sign"), "cannot set up key generation");
    check(rnp_op_generate_add_usage(primaryOp.get(), "certify"), "cannot set up key generation");
    const auto primary = runGeneration(std::move(primaryOp));

    op = nullptr;
    check(rnp_op_generate_subkey_create(&op, ring.ffi(), primary.get(), "ECDH"), "cannot set up key generation");
    GenerateOp subkeyOp(op);
    // ECDH works over several curves and needs one named; EDDSA above implies its own.
    check(rnp_op_generate_set_curve(subkeyOp.get(), "Curve25519"), "cannot set up key generation");
    check(rnp_op_generate_add_usage(subkeyOp.get(), "encrypt"), "cannot set up key generation");
    const auto subkey = runGeneration(std::move(subkeyOp));

    // Not earlier, because the primary signs the subkey's binding and this function gives the ring
    // no password provider to unlock it. Each key has its own secret part, so protecting the
    // primary alone would leave the subkey's in the clear.
    protect(primary.get(), password);
    protect(subkey.get(), password);

    GeneratedKey result;
    result.fingerprint = fingerprintOf(primary.get());

    auto publicOut = outputToMemory();
    check(rnp_key_export(primary.get(), publicOut.get(),
                         RNP_KEY_EXPORT_ARMORED | RNP_KEY_EXPORT_PUBLIC | RNP_KEY_EXPORT_SUBKEYS),
          "cannot export the public key");
    result.publicKey = memoryOutputText(publicOut.get());

    // Outlives the output that fills it, and is read only after the block has closed that output.
    SecretBytes secret;
    {
        auto secretOut = outputTo(secret);
        check(rnp_key_export(primary.get(), secretOut.get(),
                             RNP_KEY_EXPORT_ARMORED | RNP_KEY_EXPORT_SECRET | RNP_KEY_EXPORT_SUBKEYS),
              "cannot export the secret key");
    }
    result.privateKey.assign(reinterpret_cast<const char *>(secret.data()), secret.size());
    return result;
}

} // namespace ostrel::pgp
