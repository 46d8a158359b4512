#pragma once

#include "secret_memory.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace ostrel::pgp {

// Unlocking a password-protected secret key costs tens of milliseconds by
// design (the key derivation), and the caller hands the protected key and the
// password in on every call. The cache pays that once per key and password for
// the life of the process: it keeps the unlocked key (binary transferable
// secret key, unprotected) in memory that is wiped when an entry is dropped or
// the library is unloaded. Entries are found by a keyed hash of the protected
// key and the password, so neither is kept in the clear.
class UnlockedKeyCache {
public:
    static UnlockedKeyCache &shared();

    UnlockedKeyCache();
    ~UnlockedKeyCache();
    UnlockedKeyCache(const UnlockedKeyCache &) = delete;
    UnlockedKeyCache &operator=(const UnlockedKeyCache &) = delete;

    // The unlocked form of the protected armoured key; throws PgpError when the
    // text is no secret key or the password does not unlock it.
    std::shared_ptr<const SecretBytes> unlocked(const char *protectedKey, const char *password);

private:
    using Digest = std::array<std::uint8_t, 32>;
    static constexpr std::size_t kCapacity = 8;

    Digest entryKey(const char *protectedKey, const char *password) const;
    static std::shared_ptr<const SecretBytes> unlock(const char *protectedKey, const char *password);
    void markUsed(const Digest &key); // with the mutex held

    std::mutex mutex_;
    std::array<std::uint8_t, 32> hashKey_{};
    std::map<Digest, std::shared_ptr<const SecretBytes>> entries_;
    std::deque<Digest> recency_; // least recently used first
};

} // namespace ostrel::pgp
