#pragma once

#include "message_keyring.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace ostrel::pgp {

// Prepared message key rings, reused across calls. The caller hands in the
// protected own key, the password and the peer's armoured key on every call; a
// ring prepared from exactly those three texts is handed out again instead of
// preparing a new one. Rings are found by a keyed hash of the three texts, so
// neither the password nor the key is kept in the clear, and a different
// password never reaches a ring the right one prepared.
//
// A ring is used by one thread at a time: a lease takes it out of the pool and
// gives it back when it ends, and calls with the same keys on several threads
// at once each get a ring of their own. The pool keeps at most `capacity` idle
// rings (about 90 KB each), dropping the least recently used; they hold
// unlocked secret keys and go away with the library.
class MessageKeyringPool {
public:
    static constexpr std::size_t kDefaultCapacity = 128;

    static MessageKeyringPool &shared();

    explicit MessageKeyringPool(std::size_t capacity = kDefaultCapacity);
    ~MessageKeyringPool();
    MessageKeyringPool(const MessageKeyringPool &) = delete;
    MessageKeyringPool &operator=(const MessageKeyringPool &) = delete;

    using Digest = std::array<std::uint8_t, 32>;

    // Exclusive use of one ring; returns it to the pool when it ends.
    class Lease {
    public:
        Lease(MessageKeyringPool &pool, const Digest &digest, std::unique_ptr<MessageKeyring> keyring) noexcept;
        ~Lease();
        Lease(Lease &&) = delete;
        Lease &operator=(Lease &&) = delete;

        MessageKeyring &operator*() const noexcept { return *keyring_; }
        MessageKeyring *operator->() const noexcept { return keyring_.get(); }

    private:
        MessageKeyringPool &pool_;
        Digest digest_;
        std::unique_ptr<MessageKeyring> keyring_;
    };

    // A ring holding the own key and the peer's key (none when peerPublicKey is
    // empty); throws what preparing it throws (see MessageKeyring).
    Lease lease(const char *privateKey, const char *password, const char *peerPublicKey, const char *peerFailure);

private:
    struct IdleRing {
        Digest digest;
        std::unique_ptr<MessageKeyring> keyring;
    };

    Digest digestOf(const char *privateKey, const char *password, const char *peerPublicKey) const;
    std::unique_ptr<MessageKeyring> takeIdle(const Digest &digest);
    void giveBack(const Digest &digest, std::unique_ptr<MessageKeyring> keyring) noexcept;

    const std::size_t capacity_;
    std::array<std::uint8_t, 32> hashKey_{};
    std::mutex mutex_;
    // Most recently returned first.
    std::list<IdleRing> idle_;
};

} // namespace ostrel::pgp
