#include "presentation/media/media_source.h"

namespace ostrel {

QUrl mediaSourceUrl(const QString &address) {
    if (address.isEmpty())
        return QUrl();
    if (address.startsWith(QLatin1String("http")) || address.startsWith(QLatin1String("file:")))
        return QUrl(address);
    return QUrl::fromLocalFile(address);
}

} // namespace ostrel
