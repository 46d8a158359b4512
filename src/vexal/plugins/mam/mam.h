#pragma once

#include "vexal/plugins/forms/form.h"

#include <QString>

#include <optional>

namespace vexal {

// Helpers for archive queries.
class MAM {
public:
    MAM() = delete;

    // A submitted form narrowing a query to messages since `start` (an ISO 8601
    // date-time text) exchanged with `with` (a JID); an absent or empty
    // argument adds no field.
    static Form createFilter(const std::optional<QString> &start = std::nullopt,
                             const std::optional<QString> &with = std::nullopt);
};

} // namespace vexal
