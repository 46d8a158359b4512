/*
 * Times encrypting with signing, and decrypting with verification, through the C functions of
 * ostrel_pgp on one short message. Each reply passes through take(), which yields its data or
 * throws, so a failed call cannot count as a fast one. The keys of alice() and bob() are made once
 * and shared by the benchmarks, while the cases about unseen keys generate a new pair in each
 * iteration with the timer paused.
 */
#include "ostrel_pgp.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace {

// Consumes the reply: the caller must not use or free the pointer afterwards. Success without a
// "data" field gives an empty string.
std::string take(char *reply) {
    const auto json = nlohmann::json::parse(reply);
    // The parsed document holds its own copy of the text, so the reply is released before the
    // checks below, and a reply reporting an error is released too.
    ostrel_pgp_free(reply);
    if (!json.at("ok").get<bool>())
        throw std::runtime_error(json.at("error").get<std::string>());
    return json.value("data", "");
}

// The password stays with the pair because each call that uses the private key needs it.
struct Key {
    std::string publicKey;
    std::string privateKey;
    std::string password;
};

// Two layers of JSON are opened here: take() unwraps the reply, and its data is again a JSON text
// holding both keys.
Key makeKey(const std::string &jid, const std::string &password) {
    const auto bundle = nlohmann::json::parse(take(ostrel_pgp_generate_key(jid.c_str(), password.c_str())));
    return {bundle.at("public_key").get<std::string>(), bundle.at("private_key").get<std::string>(), password};
}

const Key &alice() {
    // Initialisation of a local static is thread-safe, so when several benchmark threads arrive
    // first, one generates the key and the others wait for it.
    static const Key key = makeKey("alice@example.org", "alice password");
    return key;
}

const Key &bob() {
    static const Key key = makeKey("bob@example.org", "bob password");
    return key;
}

// A typical chat message wrapped the way the client sends it.
const std::string kMessage = "<signcrypt xmlns='urn:xmpp:openpgp:0'><to jid='bob@example.org'/><time stamp='1'/>"
                             "<payload><body xmlns='jabber:client'>See you at eight, the usual place?</body>"
                             "</payload></signcrypt>";

void BM_EncryptSign(benchmark::State &state) {
    // Both keys are fetched before the loop, so generating them stays out of the measurement.
    const auto &from = alice();
    const auto &to = bob();
    for (auto _ : state)
        benchmark::DoNotOptimize(take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                              from.password.c_str(), kMessage.c_str())));
}
BENCHMARK(BM_EncryptSign)->Unit(benchmark::kMillisecond);

void BM_DecryptVerify(benchmark::State &state) {
    const auto &from = alice();
    const auto &to = bob();
    // Encrypted once before timing starts; every iteration then decrypts the same text with the
    // same keys.
    const auto ciphertext = take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                         from.password.c_str(), kMessage.c_str()));
    for (auto _ : state)
        benchmark::DoNotOptimize(take(ostrel_pgp_decrypt_verify(to.privateKey.c_str(), to.password.c_str(),
                                                                ciphertext.c_str(), from.publicKey.c_str())));
}
BENCHMARK(BM_DecryptVerify)->Unit(benchmark::kMillisecond);

// Several history workers decrypting the same conversation at once.
void BM_DecryptVerifyConcurrently(benchmark::State &state) {
    const auto &from = alice();
    const auto &to = bob();
    // This body runs once in each thread, so each has its own ciphertext, while the keys are
    // shared. Timing starts only when all threads have reached the loop.
    const auto ciphertext = take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                         from.password.c_str(), kMessage.c_str()));
    for (auto _ : state)
        benchmark::DoNotOptimize(take(ostrel_pgp_decrypt_verify(to.privateKey.c_str(), to.password.c_str(),
                                                                ciphertext.c_str(), from.publicKey.c_str())));
}
// Wall-clock time is what shows whether the four threads hold each other up; CPU time would leave
// out the time spent waiting on a lock.
BENCHMARK(BM_DecryptVerifyConcurrently)->Unit(benchmark::kMillisecond)->Threads(4)->UseRealTime();

// The first message to a peer whose key has not been seen yet (own key already unlocked).
void BM_EncryptSignToANewPeer(benchmark::State &state) {
    const auto &from = alice();
    for (auto _ : state) {
        state.PauseTiming();
        // The address repeats, but the key pair is new each time, so the recipient's key is
        // unknown to the timed call.
        const auto to = makeKey("carol@example.org", "carol password");
        state.ResumeTiming();
        benchmark::DoNotOptimize(take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                              from.password.c_str(), kMessage.c_str())));
    }
}
// The count is fixed because paused time is not measured: left to itself, the library would pick
// iterations by the timed part alone and spend far longer generating keys.
BENCHMARK(BM_EncryptSignToANewPeer)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first message from a peer whose key has not been seen yet (own key already unlocked).
void BM_DecryptVerifyFromANewPeer(benchmark::State &state) {
    // Benchmarks run in the order they are registered, so in a full run BM_DecryptVerify has
    // already used bob's private key.
    const auto &to = bob();
    for (auto _ : state) {
        state.PauseTiming();
        const auto from = makeKey("carol@example.org", "carol password");
        // Needs the new sender's private key to sign, but only bob's public key, so making the
        // ciphertext does not touch the key that decrypts it.
        const auto ciphertext = take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                             from.password.c_str(), kMessage.c_str()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(take(ostrel_pgp_decrypt_verify(to.privateKey.c_str(), to.password.c_str(),
                                                                ciphertext.c_str(), from.publicKey.c_str())));
    }
}
BENCHMARK(BM_DecryptVerifyFromANewPeer)->Unit(benchmark::kMillisecond)->Iterations(10);

// The very first call with an own key: it pays the unlock of the protected key.
void BM_FirstDecryptWithAKey(benchmark::State &state) {
    const auto &from = alice();
    for (auto _ : state) {
        state.PauseTiming();
        // The roles are swapped against the previous case: the new key is the recipient's.
        // Encrypting to it takes its public half only, which leaves the first decryption with its
        // private half to the timed call.
        const auto to = makeKey("carol@example.org", "carol password");
        const auto ciphertext = take(ostrel_pgp_encrypt_sign(to.publicKey.c_str(), from.privateKey.c_str(),
                                                             from.password.c_str(), kMessage.c_str()));
        state.ResumeTiming();
        benchmark::DoNotOptimize(take(ostrel_pgp_decrypt_verify(to.privateKey.c_str(), to.password.c_str(),
                                                                ciphertext.c_str(), from.publicKey.c_str())));
    }
}
// Each iteration gives one first use of a fresh key, so five iterations are five samples.
BENCHMARK(BM_FirstDecryptWithAKey)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
