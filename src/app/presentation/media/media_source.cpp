/*
 * Sorts an address by its prefix: "http" addresses pass regardless of the flag, while local files
 * need it and otherwise give an empty URL.
 */
#include "presentation/media/media_source.h"

namespace ostrel {

QUrl mediaSourceUrl(const QString &address, bool localFileAllowed) {
    if (address.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        return QUrl(address);
    if (address.isEmpty() || !localFileAllowed)
        return QUrl();
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(address);
    // A plain path may contain '#' or '?', which fromLocalFile keeps as part of the file name.
    return QUrl::fromLocalFile(address);
}

} // namespace ostrel
