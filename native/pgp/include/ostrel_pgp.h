#ifndef OSTREL_PGP_H
#define OSTREL_PGP_H

/*
 * The OpenPGP library the client loads at run time.
 *
 * Every argument is a NUL-terminated UTF-8 string owned by the caller; the
 * library keeps no pointer to it after returning. Every function except
 * ostrel_pgp_free answers a NUL-terminated UTF-8 JSON object allocated by the
 * library, which the caller releases with ostrel_pgp_free:
 *
 *   {"ok": true,  "data": "<result>"}
 *   {"ok": false, "error": "<failure text>"}
 *
 * The functions may be called from any thread.
 */

#if defined(_WIN32)
#define OSTREL_PGP_API __declspec(dllexport)
#else
#define OSTREL_PGP_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A new key pair for "xmpp:" + user_id, the secret key protected by password.
 * data: a JSON object in text form with the strings "public_key",
 * "private_key" (armoured, protected) and "fingerprint" (40 upper-case hex digits). */
OSTREL_PGP_API char *ostrel_pgp_generate_key(const char *user_id, const char *password);

/* Signs plaintext with the own key and encrypts it to the recipient and to the
 * own key. data: the armoured message. */
OSTREL_PGP_API char *ostrel_pgp_encrypt_sign(const char *recipient_public_key, const char *private_key,
                                             const char *password, const char *plaintext);

/* Decrypts with the own key. With a non-empty signer key the message must carry
 * a valid signature by that key. data: the plaintext. */
OSTREL_PGP_API char *ostrel_pgp_decrypt_verify(const char *private_key, const char *password,
                                               const char *ciphertext, const char *signer_public_key);

/* data: the fingerprint of the (first) primary key, 40 upper-case hex digits. */
OSTREL_PGP_API char *ostrel_pgp_fingerprint(const char *public_key);

/* The protected secret key encrypted to the recovery code (normalised, may be
 * empty) and to the password, so that either unlocks it. data: armoured escrow. */
OSTREL_PGP_API char *ostrel_pgp_escrow_secret(const char *private_key, const char *recovery_code,
                                              const char *password);

/* data: the protected secret key held by the escrow. */
OSTREL_PGP_API char *ostrel_pgp_unlock_escrowed_with_password(const char *escrow, const char *password);
OSTREL_PGP_API char *ostrel_pgp_unlock_escrowed(const char *escrow, const char *recovery_code);

/* data: the passphrase the escrow uses for a typed recovery code: upper case,
 * blanks and dashes removed. */
OSTREL_PGP_API char *ostrel_pgp_derive_escrow_passphrase(const char *recovery_code);

/* Wipes and releases a reply. NULL is ignored. */
OSTREL_PGP_API void ostrel_pgp_free(char *reply);

#ifdef __cplusplus
}
#endif

#endif /* OSTREL_PGP_H */
