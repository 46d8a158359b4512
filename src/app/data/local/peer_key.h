#pragma once

#include "domain/record_id.h"

#include <QString>

#include <optional>

namespace ostrel {

// A peer's OpenPGP public key, cached for encryption.
struct PeerKey {
    qint64 id = kUnsavedRecordId;
    // The peer's bare JID; unique among the stored peer keys.
    QString jid;
    std::optional<QString> publicKey;
    // Milliseconds since the epoch of the fetch that stored publicKey.
    std::optional<qint64> lastFetchedAt;

    bool operator==(const PeerKey &) const = default;
};

} // namespace ostrel
