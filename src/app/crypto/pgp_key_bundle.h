#pragma once

#include <QString>

namespace ostrel {

// A freshly generated key pair as the OpenPGP library hands it out.
struct PgpKeyBundle {
    QString publicKey;
    // Armoured and protected by the account password.
    QString privateKey;
    QString fingerprint;

    bool operator==(const PgpKeyBundle &) const = default;
};

} // namespace ostrel
