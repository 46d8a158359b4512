#pragma once

#include "domain/record_id.h"

#include <QString>

#include <optional>

namespace ostrel {

// The account's own OpenPGP key pair.
struct MyKey {
    qint64 id = kUnsavedRecordId;
    // The account's bare JID; unique among the stored own keys.
    QString jid;
    std::optional<QString> publicKey;
    // In the protected form the native PGP library produces.
    std::optional<QString> privateKeyEncrypted;
    // The key escrow's recovery code. ChatDatabase keeps it in the secure store,
    // never in the database file; records it hands out carry it from there.
    std::optional<QString> recoveryCode;
    std::optional<QString> fingerprint;

    bool operator==(const MyKey &) const = default;
};

} // namespace ostrel
