/*
 * Prepares a key ring for message operations and works out how long it may be reused. The
 * constructor takes the unlocked own key from the shared UnlockedKeyCache, imports it, adds the
 * peer's key if one was given, and only then scans the ring for the next expiry. The scan must
 * follow both imports, since it sees just the keys already in the ring.
 */
#include "message_keyring.h"

#include "pgp_error.h"
#include "unlocked_key_cache.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace ostrel::pgp {

namespace {

constexpr std::uint32_t kAllKeys = RNP_LOAD_SAVE_PUBLIC_KEYS | RNP_LOAD_SAVE_SECRET_KEYS;

struct IdentifierIteratorDeleter {
    void operator()(rnp_identifier_iterator_st *iterator) const noexcept {
        rnp_identifier_iterator_destroy(iterator);
    }
};
using IdentifierIterator = std::unique_ptr<rnp_identifier_iterator_st, IdentifierIteratorDeleter>;

} // namespace

MessageKeyring::MessageKeyring(const char *privateKey, const char *password, const char *peerPublicKey,
                               const char *peerFailure) {
    // Holding the shared pointer keeps the bytes alive during the import even if the cache evicts
    // this entry meanwhile.
    const auto unlocked = UnlockedKeyCache::shared().unlocked(privateKey, password);
    ownFingerprint_ = ring_.importKeys(unlocked->data(), unlocked->size(), kAllKeys).front();
    if (std::strlen(peerPublicKey) > 0) {
        try {
            peerFingerprint_ =
                ring_.importKeys(peerPublicKey, std::strlen(peerPublicKey), RNP_LOAD_SAVE_PUBLIC_KEYS).front();
        } catch (const PgpError &) {
            throw PgpError(peerFailure);
        }
    }
    const auto preparedAt = now();
    // With preparedAt 1000 and a key valid until 1300, this gives min(1900, 1300) = 1300, so
    // usableAt(1299) holds and usableAt(1300) does not.
    usableUntil_ = std::min(preparedAt + kMaxAgeSeconds, firstValidityChangeAfter(preparedAt));
}

std::uint64_t MessageKeyring::now() noexcept { return static_cast<std::uint64_t>(std::time(nullptr)); }

std::uint64_t MessageKeyring::firstValidityChangeAfter(std::uint64_t now) const {
    rnp_identifier_iterator_t handle = nullptr;
    check(rnp_identifier_iterator_create(ring_.ffi(), &handle, "fingerprint"), "cannot read the key");
    const IdentifierIterator iterator(handle);
    // Stays at the maximum when no key expires later, which leaves the age limit to decide in the
    // constructor.
    std::uint64_t first = UINT64_MAX;
    const char *fingerprint = nullptr;
    while (rnp_identifier_iterator_next(iterator.get(), &fingerprint) == RNP_SUCCESS && fingerprint != nullptr) {
        const auto key = ring_.key(fingerprint);
        std::uint64_t validTill = 0;
        check(rnp_key_valid_till64(key.get(), &validTill), "cannot read the key");
        // A time already past belongs to a key that is invalid now and stays so
        // (an old expired subkey beside a current one): it changes nothing later.
        if (validTill > now)
            first = std::min(first, validTill);
    }
    return first;
}

} // namespace ostrel::pgp
