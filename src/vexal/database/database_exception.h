#pragma once

#include "vexal/vexal_exception.h"

#include <QString>

#include <optional>

namespace vexal {

// A failure of the stream-management store.
class DatabaseException : public VexalException {
public:
    explicit DatabaseException(QString message, std::optional<QString> original = std::nullopt);

    // The underlying error, when there is one.
    const std::optional<QString> &original() const noexcept { return original_; }

    // "DatabaseException: " + message, then "\nOriginal: " + the underlying error.
    QString toString() const override;

private:
    std::optional<QString> original_;
};

} // namespace vexal
