// The C interface: argument checks, exception-to-reply translation, and the
// JSON replies. The OpenPGP work lives in the files beside it.
#include "ostrel_pgp.h"

#include "key_escrow.h"
#include "key_generation.h"
#include "message_crypto.h"
#include "pgp_error.h"
#include "reply.h"

#include <nlohmann/json.hpp>

#include <map>
#include <new>

namespace {

using namespace ostrel::pgp;

using WipedJson = nlohmann::basic_json<std::map, std::vector, WipedString, bool, std::int64_t, std::uint64_t,
                                       double, WipingAllocator>;

// Folds over the pointers with &&, so one null argument makes the result false. An empty string
// counts as present and is passed on to the operation.
template <typename... Args> bool allPresent(const Args *...arguments) { return ((arguments != nullptr) && ...); }

// Runs one operation; no exception ever crosses the C boundary.
template <typename Operation> char *answer(Operation &&operation) {
    // The handlers run from specific to general: a PgpError's own text reaches the caller, while
    // other exceptions are reduced to a fixed text.
    try {
        const auto data = operation();
        // The view borrows from data, which lives until the reply has copied it. The explicit size
        // keeps any embedded NUL from cutting the result short.
        return successReply(std::string_view(data.data(), data.size()));
    } catch (const PgpError &error) {
        return failureReply(error.what());
    } catch (const std::bad_alloc &) {
        return failureReply("out of memory");
    } catch (...) {
        return failureReply("internal error");
    }
}

} // namespace

extern "C" {

char *ostrel_pgp_generate_key(const char *user_id, const char *password) {
    return answer([&] {
        // The check sits inside the lambda so that its exception is caught by answer and becomes a
        // failure reply like any other.
        if (!allPresent(user_id, password))
            throw PgpError("missing argument");
        const auto key = generateKey(user_id, password);
        // Built with the wiping allocator because the bundle holds the private key.
        WipedJson bundle = WipedJson::object();
        bundle["public_key"] = WipedString(key.publicKey.data(), key.publicKey.size());
        bundle["private_key"] = WipedString(key.privateKey);
        bundle["fingerprint"] = WipedString(key.fingerprint.data(), key.fingerprint.size());
        // The bundle is serialised here and then placed in the reply as a string, so the caller
        // parses twice: first the reply, then the text in its "data".
        return SecretString(bundle.dump());
    });
}

char *ostrel_pgp_encrypt_sign(const char *recipient_public_key, const char *private_key, const char *password,
                              const char *plaintext) {
    return answer([&] {
        if (!allPresent(recipient_public_key, private_key, password, plaintext))
            throw PgpError("missing argument");
        return encryptSign(recipient_public_key, private_key, password, plaintext);
    });
}

char *ostrel_pgp_decrypt_verify(const char *private_key, const char *password, const char *ciphertext,
                                const char *signer_public_key) {
    return answer([&] {
        if (!allPresent(private_key, password, ciphertext, signer_public_key))
            throw PgpError("missing argument");
        return decryptVerify(private_key, password, ciphertext, signer_public_key);
    });
}

char *ostrel_pgp_fingerprint(const char *public_key) {
    return answer([&] {
        if (!allPresent(public_key))
            throw PgpError("missing argument");
        return fingerprint(public_key);
    });
}

char *ostrel_pgp_escrow_secret(const char *private_key, const char *recovery_code, const char *password) {
    return answer([&] {
        if (!allPresent(private_key, recovery_code, password))
            throw PgpError("missing argument");
        return escrowSecret(private_key, recovery_code, password);
    });
}

char *ostrel_pgp_unlock_escrowed_with_password(const char *escrow, const char *password) {
    return answer([&] {
        if (!allPresent(escrow, password))
            throw PgpError("missing argument");
        return unlockEscrow(escrow, password);
    });
}

// Turns the recovery code into a passphrase first and then takes the same unlockEscrow path as
// ostrel_pgp_unlock_escrowed_with_password.
char *ostrel_pgp_unlock_escrowed(const char *escrow, const char *recovery_code) {
    return answer([&] {
        if (!allPresent(escrow, recovery_code))
            throw PgpError("missing argument");
        const auto passphrase = escrowPassphrase(recovery_code);
        // The named passphrase owns the characters behind c_str() and must stay alive until
        // unlockEscrow returns.
        return unlockEscrow(escrow, passphrase.c_str());
    });
}

// Hands out the result of the same derivation that ostrel_pgp_unlock_escrowed runs internally, so
// a change to escrowPassphrase affects both.
char *ostrel_pgp_derive_escrow_passphrase(const char *recovery_code) {
    return answer([&] {
        if (!allPresent(recovery_code))
            throw PgpError("missing argument");
        return escrowPassphrase(recovery_code);
    });
}

// Replies must come back here rather than go to plain free(), which would skip the wipe. Each
// reply may be released once; null is ignored.
void ostrel_pgp_free(char *reply) { releaseReply(reply); }

} // extern "C"
