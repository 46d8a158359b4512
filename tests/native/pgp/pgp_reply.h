#pragma once

#include <string>

namespace ostrel::pgp::testing {

// One decoded reply of the library.
struct PgpReply {
    bool ok = false;
    std::string data;
    std::string error;
};

// Decodes a reply and releases it with ostrel_pgp_free.
PgpReply take(char *reply);

struct TestKey {
    std::string publicKey;
    std::string privateKey;
    std::string fingerprint;
    std::string password;
};

// A fresh key pair through ostrel_pgp_generate_key; fails the test on error.
TestKey generateTestKey(const std::string &jid, const std::string &password);

} // namespace ostrel::pgp::testing
