/*
 * Unlocks password-protected secret keys and remembers the results for later calls. A request is
 * hashed into a digest and looked up; on a miss the key is imported into a temporary ring,
 * unprotected, exported as bytes and stored. The map entries_ and the queue recency_ hold the same
 * digests and must change together under the mutex. Results are shared pointers, so evicting an
 * entry does not invalidate bytes a caller still uses.
 */
#include "unlocked_key_cache.h"

#include "pgp_error.h"
#include "rnp_resources.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>

namespace ostrel::pgp {

UnlockedKeyCache &UnlockedKeyCache::shared() {
    static UnlockedKeyCache cache;
    return cache;
}

UnlockedKeyCache::UnlockedKeyCache() {
    // The hash key is random per cache object, so digests mean nothing outside this instance.
    if (RAND_bytes(hashKey_.data(), static_cast<int>(hashKey_.size())) != 1)
        throw PgpError("no secure random source");
}

UnlockedKeyCache::~UnlockedKeyCache() {
    entries_.clear(); // SecretBytes wipe themselves once the last user lets go
    wipe(hashKey_.data(), hashKey_.size());
}

std::shared_ptr<const SecretBytes> UnlockedKeyCache::unlocked(const char *protectedKey, const char *password) {
    const auto key = entryKey(protectedKey, password);
    {
        std::lock_guard lock(mutex_);
        if (const auto found = entries_.find(key); found != entries_.end()) {
            markUsed(key);
            return found->second;
        }
    }
    // Unlock outside the lock: a slow unlock must not hold up calls with other keys.
    auto fresh = unlock(protectedKey, password);
    // Several threads may miss on the same key and each unlock it. The first to get here stores
    // its result; emplace leaves that entry alone, and the later ones return it instead of their
    // own.
    std::lock_guard lock(mutex_);
    const auto [position, inserted] = entries_.emplace(key, fresh);
    if (inserted) {
        recency_.push_back(key);
        // With a capacity of 8, a ninth key drops the front of the queue. The new key was just
        // added at the back, so position stays valid.
        while (recency_.size() > kCapacity) {
            entries_.erase(recency_.front());
            recency_.pop_front();
        }
    } else {
        markUsed(key);
    }
    return position->second;
}

void UnlockedKeyCache::markUsed(const Digest &key) {
    // Least recently used goes first, so a key in steady use is never dropped
    // for a few others that passed through once.
    const auto position = std::find(recency_.begin(), recency_.end(), key);
    // Removing the old place first keeps each digest in the queue once; a duplicate would make the
    // size count wrong and evict too early.
    if (position != recency_.end())
        recency_.erase(position);
    recency_.push_back(key);
}

UnlockedKeyCache::Digest UnlockedKeyCache::entryKey(const char *protectedKey, const char *password) const {
    // A NUL never occurs inside either text, so it separates them unambiguously.
    SecretBytes message;
    const auto keyLength = std::strlen(protectedKey);
    const auto passwordLength = std::strlen(password);
    // Reserving the full length up front avoids regrowth while the key and password are copied in.
    message.reserve(keyLength + 1 + passwordLength);
    message.insert(message.end(), protectedKey, protectedKey + keyLength);
    message.push_back(0);
    message.insert(message.end(), password, password + passwordLength);

    Digest digest{};
    unsigned int digestLength = 0;
    if (HMAC(EVP_sha256(), hashKey_.data(), static_cast<int>(hashKey_.size()), message.data(), message.size(),
             digest.data(), &digestLength) == nullptr)
        throw PgpError("cannot hash the key");
    return digest;
}

std::shared_ptr<const SecretBytes> UnlockedKeyCache::unlock(const char *protectedKey, const char *password) {
    // The protection is removed only in this temporary ring, which is destroyed on return.
    Keyring ring;
    const auto primaries =
        ring.importKeys(protectedKey, std::strlen(protectedKey), RNP_LOAD_SAVE_PUBLIC_KEYS | RNP_LOAD_SAVE_SECRET_KEYS);
    auto primary = ring.key(primaries.front());

    bool hasSecret = false;
    check(rnp_key_have_secret(primary.get(), &hasSecret), "not a secret key");
    if (!hasSecret)
        throw PgpError("not a secret key");

    // Parts without secret material are skipped, and parts that are not protected need no
    // password.
    const auto unprotect = [password](rnp_key_handle_st *key) {
        bool secret = false;
        bool isProtected = false;
        check(rnp_key_have_secret(key, &secret), "not a secret key");
        if (!secret)
            return;
        check(rnp_key_is_protected(key, &isProtected), "not a secret key");
        if (isProtected && rnp_key_unprotect(key, password) != RNP_SUCCESS)
            throw PgpError("wrong password for the secret key");
    };
    unprotect(primary.get());
    std::size_t subkeys = 0;
    check(rnp_key_get_subkey_count(primary.get(), &subkeys), "cannot read the key");
    // Each subkey carries its own protection, so unlocking the primary alone would leave the
    // subkeys locked in the export.
    for (std::size_t index = 0; index < subkeys; ++index) {
        rnp_key_handle_t handle = nullptr;
        check(rnp_key_get_subkey_at(primary.get(), index, &handle), "cannot read the key");
        const RnpKey subkey(handle);
        unprotect(subkey.get());
    }

    auto unlockedKey = std::make_shared<SecretBytes>();
    {
        // The inner scope closes the output before the buffer is handed out, so RNP no longer
        // refers to it.
        auto output = outputTo(*unlockedKey);
        check(rnp_key_export(primary.get(), output.get(), RNP_KEY_EXPORT_SECRET | RNP_KEY_EXPORT_SUBKEYS),
              "cannot export the secret key");
    }
    return unlockedKey;
}

} // namespace ostrel::pgp
