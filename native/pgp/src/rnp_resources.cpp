/*
 * Wraps RNP's C handles in owning C++ types and turns its result codes into PgpError. Inputs and
 * outputs connect RNP to caller-owned buffers, and a Keyring owns the RNP context in which keys
 * are imported and looked up. Functions that obtain a handle check the result code first and then
 * hand the handle to its owner, whose deleter calls the matching RNP destroy function.
 */
#include "rnp_resources.h"

#include "pgp_error.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

namespace ostrel::pgp {

namespace {

bool appendToSink(void *context, const void *data, std::size_t size) {
    auto *sink = static_cast<SecretBytes *>(context);
    const auto *bytes = static_cast<const std::uint8_t *>(data);
    // Growing the sink frees the old block through the wiping allocator, so no partial copy of a
    // secret stays behind.
    sink->insert(sink->end(), bytes, bytes + size);
    return true;
}

bool readNothing(void *, void *, std::size_t, std::size_t *read) {
    *read = 0;
    // Success with zero bytes read means end of input; returning false would report a read error.
    return true;
}

void closeSink(void *context, bool discard) {
    // RNP discards an output whose operation did not succeed, and clearing the sink keeps partial
    // data from passing for a result.
    if (discard)
        static_cast<SecretBytes *>(context)->clear();
}

// /dev/null, opened once; every keyring gets a duplicate since RNP closes the
// descriptor it is given when the keyring goes away.
int nullDevice() {
    static const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

} // namespace

void check(rnp_result_t result, const char *failure) {
    if (result != RNP_SUCCESS)
        throw PgpError(failure);
}

RnpInput inputFrom(const void *data, std::size_t size) {
    rnp_input_t input = nullptr;
    // RNP refuses an empty memory input, but an empty message is a valid plaintext.
    if (size == 0)
        check(rnp_input_from_callback(&input, readNothing, nullptr, nullptr), "cannot read the input");
    else
        check(rnp_input_from_memory(&input, static_cast<const std::uint8_t *>(data), size, false),
              "cannot read the input");
    return RnpInput(input);
}

RnpInput inputFrom(const std::string &text) { return inputFrom(text.data(), text.size()); }

RnpInput inputFrom(const SecretBytes &bytes) { return inputFrom(bytes.data(), bytes.size()); }

RnpOutput outputToMemory() {
    rnp_output_t output = nullptr;
    // A limit of 0 lets the buffer grow as needed.
    check(rnp_output_to_memory(&output, 0), "cannot create the output");
    return RnpOutput(output);
}

std::string memoryOutputText(rnp_output_st *output) {
    std::uint8_t *buffer = nullptr;
    std::size_t size = 0;
    check(rnp_output_memory_get_buf(output, &buffer, &size, false), "cannot read the output");
    // The buffer still belongs to the output, as no copy was requested, so the text is copied out
    // here.
    return std::string(reinterpret_cast<const char *>(buffer), size);
}

RnpOutput outputTo(SecretBytes &sink) {
    rnp_output_t output = nullptr;
    check(rnp_output_to_callback(&output, appendToSink, closeSink, &sink), "cannot create the output");
    return RnpOutput(output);
}

std::string fingerprintOf(rnp_key_handle_st *key) {
    char *text = nullptr;
    check(rnp_key_get_fprint(key, &text), "cannot read the key fingerprint");
    // The temporary owner lives until the returned string has been built, then frees RNP's buffer.
    return RnpText(text).get();
}

std::string primaryFingerprintOf(rnp_key_handle_st *key) {
    bool primary = false;
    check(rnp_key_is_primary(key, &primary), "cannot read the key");
    if (primary)
        return fingerprintOf(key);
    char *text = nullptr;
    check(rnp_key_get_primary_fprint(key, &text), "cannot read the key fingerprint");
    return RnpText(text).get();
}

Keyring::Keyring() {
    check(rnp_ffi_create(&ffi_, "GPG", "GPG"), "cannot start OpenPGP");
    // Silencing the log is best effort: if /dev/null cannot be opened or duplicated, the ring is
    // still usable.
    const int log = nullDevice() >= 0 ? ::dup(nullDevice()) : -1;
    // RNP takes over the descriptor only on success, so a refused one is closed here.
    if (log >= 0 && rnp_ffi_set_log_fd(ffi_, log) != RNP_SUCCESS)
        ::close(log);
}

Keyring::~Keyring() { rnp_ffi_destroy(ffi_); }

std::vector<std::string> Keyring::importKeys(const void *data, std::size_t size, std::uint32_t flags) {
    auto input = inputFrom(data, size);
    char *results = nullptr;
    check(rnp_import_keys(ffi_, input.get(), flags, &results), "not an OpenPGP key");
    const RnpText resultText(results);
    std::vector<std::string> primaries;
    // Parsing without exceptions yields a discarded value for malformed text, which fails the
    // is_object test and ends in the PgpError below.
    const auto report = nlohmann::json::parse(resultText.get(), nullptr, false);
    if (report.is_object() && report.contains("keys") && report["keys"].is_array()) {
        for (const auto &entry : report["keys"]) {
            if (!entry.contains("fingerprint") || !entry["fingerprint"].is_string())
                continue;
            // The report lists subkeys too, so each key is looked up and only primaries are kept.
            auto handle = key(entry["fingerprint"].get<std::string>());
            bool primary = false;
            // The report's spelling of a fingerprint may differ from the key's own (case).
            if (rnp_key_is_primary(handle.get(), &primary) == RNP_SUCCESS && primary)
                primaries.push_back(fingerprintOf(handle.get()));
        }
    }
    // Callers use front() on the result without a check, so an empty list must never be returned.
    if (primaries.empty())
        throw PgpError("not an OpenPGP key");
    return primaries;
}

RnpKey Keyring::key(const std::string &fingerprint) const {
    rnp_key_handle_t handle = nullptr;
    check(rnp_locate_key(ffi_, "fingerprint", fingerprint.c_str(), &handle), "cannot find the key");
    // RNP reports success with a null handle when no key matches, so the result code alone is not
    // enough.
    if (handle == nullptr)
        throw PgpError("cannot find the key");
    return RnpKey(handle);
}

} // namespace ostrel::pgp
