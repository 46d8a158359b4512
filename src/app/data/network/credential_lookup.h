#pragma once

#include "data/network/stored_credentials.h"

#include <QString>

#include <optional>

namespace ostrel {

// What looking for the stored credentials found, so that start-up can tell a
// definite "nothing here" (sign in by hand now) from a store that failed this
// time (worth another try) and from having no secure store at all (say so).
struct CredentialLookup {
    enum class Outcome {
        // `credentials` holds them.
        found,
        // No entry, an empty one, or one not in the expected form.
        nothingStored,
        // The store is there but did not answer (locked, refused, too slow).
        storeFailed,
        // No secure store answers at all.
        storeUnavailable,
    };

    Outcome outcome = Outcome::nothingStored;
    std::optional<StoredCredentials> credentials{};
    // The store's error text for the two failures; empty otherwise.
    QString error{};

    bool operator==(const CredentialLookup &) const = default;
};

} // namespace ostrel
