#include "message_keyring_pool.h"

#include "pgp_error.h"
#include "rnp_resources.h"

#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstring>
#include <vector>

namespace ostrel::pgp {

MessageKeyringPool &MessageKeyringPool::shared() {
    static MessageKeyringPool pool;
    return pool;
}

MessageKeyringPool::MessageKeyringPool(std::size_t capacity) : capacity_(capacity) {
    if (RAND_bytes(hashKey_.data(), static_cast<int>(hashKey_.size())) != 1)
        throw PgpError("no secure random source");
    // The shared pool is destroyed at exit, and its rings free memory through
    // the crypto library's process-wide allocator and random source. Those
    // come into being with the first ring; making one here sets them up
    // before the pool is complete, so they are torn down after it, not before.
    const Keyring first;
}

MessageKeyringPool::~MessageKeyringPool() {
    idle_.clear(); // the rings hold unlocked keys; RNP releases them with the ring
    wipe(hashKey_.data(), hashKey_.size());
}

MessageKeyringPool::Lease::Lease(MessageKeyringPool &pool, const Digest &digest,
                                 std::unique_ptr<MessageKeyring> keyring) noexcept
    : pool_(pool), digest_(digest), keyring_(std::move(keyring)) {}

MessageKeyringPool::Lease::~Lease() { pool_.giveBack(digest_, std::move(keyring_)); }

MessageKeyringPool::Lease MessageKeyringPool::lease(const char *privateKey, const char *password,
                                                    const char *peerPublicKey, const char *peerFailure) {
    const auto digest = digestOf(privateKey, password, peerPublicKey);
    auto keyring = takeIdle(digest);
    // Prepared outside the lock: it may pay a key unlock, which must not hold up other calls.
    if (!keyring)
        keyring = std::make_unique<MessageKeyring>(privateKey, password, peerPublicKey, peerFailure);
    return Lease(*this, digest, std::move(keyring));
}

MessageKeyringPool::Digest MessageKeyringPool::digestOf(const char *privateKey, const char *password,
                                                        const char *peerPublicKey) const {
    // Each text goes in with its terminating NUL, which never occurs inside
    // one, so the boundaries between the three are unambiguous.
    SecretBytes message;
    const char *texts[] = {privateKey, password, peerPublicKey};
    std::size_t total = 0;
    for (const char *text : texts)
        total += std::strlen(text) + 1;
    message.reserve(total);
    for (const char *text : texts)
        message.insert(message.end(), text, text + std::strlen(text) + 1);

    Digest digest{};
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), hashKey_.data(), static_cast<int>(hashKey_.size()), message.data(), message.size(),
             digest.data(), &length) == nullptr)
        throw PgpError("cannot hash the key");
    return digest;
}

std::unique_ptr<MessageKeyring> MessageKeyringPool::takeIdle(const Digest &digest) {
    const auto now = MessageKeyring::now();
    std::unique_ptr<MessageKeyring> found;
    std::vector<std::unique_ptr<MessageKeyring>> stale;
    {
        std::lock_guard lock(mutex_);
        // A linear search: the pool is small, and a message operation costs far more.
        for (auto entry = idle_.begin(); entry != idle_.end();) {
            if (entry->digest != digest) {
                ++entry;
                continue;
            }
            if (!entry->keyring->usableAt(now)) {
                stale.push_back(std::move(entry->keyring));
                entry = idle_.erase(entry);
                continue;
            }
            found = std::move(entry->keyring);
            idle_.erase(entry);
            break;
        }
    }
    return found; // stale rings are released here, outside the lock
}

void MessageKeyringPool::giveBack(const Digest &digest, std::unique_ptr<MessageKeyring> keyring) noexcept {
    if (!keyring)
        return;
    std::unique_ptr<MessageKeyring> evicted;
    try {
        std::lock_guard lock(mutex_);
        idle_.push_front(IdleRing{digest, std::move(keyring)});
        if (idle_.size() > capacity_) {
            evicted = std::move(idle_.back().keyring);
            idle_.pop_back();
        }
    } catch (...) {
        // Out of memory for the list node: the ring is simply not kept.
    }
    // A dropped ring is released outside the lock; releasing one takes a while.
}

} // namespace ostrel::pgp
