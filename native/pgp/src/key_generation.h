#pragma once

#include "secret_memory.h"

#include <string>

namespace ostrel::pgp {

struct GeneratedKey {
    std::string publicKey;    // armoured
    SecretString privateKey;  // armoured, protected by the password
    std::string fingerprint;  // 40 upper-case hex digits
};

// An Ed25519 signing primary key with a Curve25519 encryption subkey, user id
// "xmpp:" + the account's bare JID (the form OpenPGP for XMPP uses).
GeneratedKey generateKey(const char *bareJid, const char *password);

} // namespace ostrel::pgp
