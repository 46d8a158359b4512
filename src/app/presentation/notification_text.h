#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// The text of a local notification for a message: a label for an attachment
// or for the placeholder bodies of media messages, else the trimmed body.
QString previewBody(const std::optional<QString> &body, const std::optional<QString> &mediaType);

} // namespace ostrel
