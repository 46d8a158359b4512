#pragma once

#include "rnp_resources.h"

#include <cstdint>
#include <string>

namespace ostrel::pgp {

// A key ring ready for message operations: the own key, unlocked, and at most
// one peer's public key. Preparing one validates every self-signature of both
// keys, which costs several times more than encrypting or decrypting a chat
// message, so prepared rings are kept and reused (MessageKeyringPool).
class MessageKeyring {
public:
    // Loads the own protected key unlocked by the password, then the peer's
    // key when peerPublicKey is not empty. Throws PgpError: the unlock's text
    // for the own key, peerFailure when the peer text holds no key.
    MessageKeyring(const char *privateKey, const char *password, const char *peerPublicKey,
                   const char *peerFailure);

    Keyring &ring() noexcept { return ring_; }
    const std::string &ownFingerprint() const noexcept { return ownFingerprint_; }
    // Empty when prepared without a peer key.
    const std::string &peerFingerprint() const noexcept { return peerFingerprint_; }

    // RNP judges expiry when a key is imported, not when it is used; a ring
    // serves only until the first moment at which a fresh import would judge
    // one of its keys differently, and never longer than kMaxAgeSeconds.
    bool usableAt(std::uint64_t now) const noexcept { return now < usableUntil_; }

    // Seconds since 1970, the clock RNP judges validity by.
    static std::uint64_t now() noexcept;

    // Also covers what no expiry time announces, such as a key created in
    // the future by a skewed clock that turns valid later.
    static constexpr std::uint64_t kMaxAgeSeconds = 15 * 60;

private:
    std::uint64_t firstValidityChangeAfter(std::uint64_t now) const;

    Keyring ring_;
    std::string ownFingerprint_;
    std::string peerFingerprint_;
    std::uint64_t usableUntil_ = 0;
};

} // namespace ostrel::pgp
