#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// One match of the user directory: an address and the name it gives, if any.
struct UserSearchResult {
    QString jid;
    std::optional<QString> name;
    bool operator==(const UserSearchResult &) const = default;
};

} // namespace ostrel
