#include "vexal/sasl/sasl_base64.h"

namespace vexal::sasl_base64 {

QString encode(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

std::optional<QByteArray> decode(const QString &text) {
    const QString trimmed = text.trimmed();
    // Padding is required.
    if (trimmed.size() % 4 != 0)
        return std::nullopt;
    // Anything outside Latin-1 cannot be Base64; toLatin1 would turn it into '?'.
    for (const QChar c : trimmed) {
        if (c.unicode() > 0x7f)
            return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

} // namespace vexal::sasl_base64
