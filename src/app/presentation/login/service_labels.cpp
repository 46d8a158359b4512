#include "presentation/login/service_labels.h"

namespace ostrel {

QString wordmarkSuffix(const QString &productName, const QString &serviceDomain) {
    if (productName.isEmpty() || !serviceDomain.startsWith(productName, Qt::CaseInsensitive))
        return {};
    return serviceDomain.mid(productName.size());
}

QString websocketEndpoint(const QString &serviceDomain) {
    return QStringLiteral("wss://") + serviceDomain + QStringLiteral("/xmpp-websocket");
}

} // namespace ostrel
