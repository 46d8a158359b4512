#pragma once

#include <QString>

namespace ostrel {

// The account the app signs in as by itself at start.
struct StoredCredentials {
    QString jid;
    QString password;
    // May be empty.
    QString host;

    bool operator==(const StoredCredentials &) const = default;
};

} // namespace ostrel
