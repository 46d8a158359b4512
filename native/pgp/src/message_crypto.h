#pragma once

#include "secret_memory.h"

#include <string>

namespace ostrel::pgp {

// Signs with the own key and encrypts to the recipient and to the own key, so
// the sender's other devices and its archive can read what it sent. Armoured.
std::string encryptSign(const char *recipientPublicKey, const char *privateKey, const char *password,
                        const char *plaintext);

// Decrypts with the own key; only integrity-protected encrypted messages are
// accepted. With a non-empty signer key the message must carry a valid
// signature by that key ("signature not valid" otherwise).
SecretString decryptVerify(const char *privateKey, const char *password, const char *ciphertext,
                           const char *signerPublicKey);

// Fingerprint of the first primary key in the text.
std::string fingerprint(const char *publicKey);

} // namespace ostrel::pgp
