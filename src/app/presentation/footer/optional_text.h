#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// QML and the popup's fields use "" where the stored records have none.
inline std::optional<QString> noneWhenEmpty(const QString &text) {
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace ostrel
