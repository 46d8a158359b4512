#pragma once

#include "secret_memory.h"

#include <string>

namespace ostrel::pgp {

// The passphrase a typed recovery code stands for: upper case, without blanks
// and dashes, so "abcd-efgh ijkl" unlocks what "ABCDEFGHIJKL" locked.
SecretString escrowPassphrase(const char *recoveryCode);

// The protected secret key encrypted as one message to two passphrases, the
// normalised recovery code (when there is one) and the password, so that
// either unlocks it. Armoured.
std::string escrowSecret(const char *privateKey, const char *recoveryCode, const char *password);

// The protected secret key held by an escrow, unlocked with one passphrase as given.
SecretString unlockEscrow(const char *escrow, const char *passphrase);

} // namespace ostrel::pgp
