/*
 * Builds the login screen's display texts from the service address; neither function changes
 * anything or opens a connection.
 */
#include "presentation/login/service_labels.h"

#include "vexal/connection/server_address.h"
#include "vexal/connection/server_address_exception.h"

namespace ostrel {

QString wordmarkSuffix(const QString &productName, const QString &serviceDomain) {
    // Every string starts with an empty one, so without the first check an empty product name
    // would return the whole domain.
    if (productName.isEmpty() || !serviceDomain.startsWith(productName, Qt::CaseInsensitive))
        return {};
    return serviceDomain.mid(productName.size());
}

QString websocketEndpoint(const QString &serviceDomain) {
    const QString path = QStringLiteral("/xmpp-websocket");
    try {
        return vexal::ServerAddress::fromText(serviceDomain).webSocketUrl(path);
    } catch (const vexal::ServerAddressException &) {
        // Shown as written; signing in says what is wrong with it.
        return QStringLiteral("wss://") + serviceDomain + path;
    }
}

} // namespace ostrel
