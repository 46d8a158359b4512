#pragma once

#include "secret_memory.h"

#include <rnp/rnp.h>
#include <rnp/rnp_err.h>

#include <memory>
#include <string>
#include <vector>

namespace ostrel::pgp {

// Throws PgpError(failure) unless RNP reported success.
void check(rnp_result_t result, const char *failure);

struct RnpInputDeleter {
    void operator()(rnp_input_st *input) const noexcept { rnp_input_destroy(input); }
};
struct RnpOutputDeleter {
    void operator()(rnp_output_st *output) const noexcept { rnp_output_destroy(output); }
};
struct RnpKeyDeleter {
    void operator()(rnp_key_handle_st *key) const noexcept { rnp_key_handle_destroy(key); }
};
struct RnpBufferDeleter {
    void operator()(char *buffer) const noexcept { rnp_buffer_destroy(buffer); }
};

using RnpInput = std::unique_ptr<rnp_input_st, RnpInputDeleter>;
using RnpOutput = std::unique_ptr<rnp_output_st, RnpOutputDeleter>;
using RnpKey = std::unique_ptr<rnp_key_handle_st, RnpKeyDeleter>;
using RnpText = std::unique_ptr<char, RnpBufferDeleter>;

// Reads the bytes in place: they must outlive the input.
RnpInput inputFrom(const void *data, std::size_t size);
RnpInput inputFrom(const std::string &text);
RnpInput inputFrom(const SecretBytes &bytes);

// Collects output in RNP's own memory (for public data).
RnpOutput outputToMemory();
std::string memoryOutputText(rnp_output_st *output);

// Collects output in a buffer that is wiped when released (for secret data).
RnpOutput outputTo(SecretBytes &sink);

// Key fingerprint as RNP formats it: upper-case hex.
std::string fingerprintOf(rnp_key_handle_st *key);
// Fingerprint of the primary key a key belongs to (itself when it is primary).
std::string primaryFingerprintOf(rnp_key_handle_st *key);

// One isolated key ring. A keyring is used by one thread at a time, so calls
// from several threads never share RNP state. Diagnostics are sent
// nowhere: RNP would otherwise write them to stderr.
class Keyring {
public:
    Keyring();
    ~Keyring();
    Keyring(const Keyring &) = delete;
    Keyring &operator=(const Keyring &) = delete;

    rnp_ffi_st *ffi() const noexcept { return ffi_; }

    // Imports every key in the data (armoured or binary) and answers the
    // fingerprints of the primary keys it held, in order. Throws when there is none.
    std::vector<std::string> importKeys(const void *data, std::size_t size, std::uint32_t flags);
    std::vector<std::string> importKeys(const std::string &text, std::uint32_t flags) {
        return importKeys(text.data(), text.size(), flags);
    }

    // The key with this fingerprint; throws when the ring does not hold it.
    RnpKey key(const std::string &fingerprint) const;

private:
    rnp_ffi_st *ffi_ = nullptr;
};

} // namespace ostrel::pgp
