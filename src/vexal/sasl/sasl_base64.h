#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vexal::sasl_base64 {

// RFC 4648 Base64 with padding, as SASL carries it.
QString encode(const QByteArray &bytes);
// Strict decoding: none for characters outside the alphabet or bad padding.
std::optional<QByteArray> decode(const QString &text);

} // namespace vexal::sasl_base64
