#pragma once

#include <QString>

namespace ostrel {

// One hit of the user directory search.
struct SearchResult {
    QString jid;
    QString name;

    bool operator==(const SearchResult &) const = default;
};

} // namespace ostrel
