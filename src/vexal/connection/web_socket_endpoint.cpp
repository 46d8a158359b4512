#include "vexal/connection/web_socket_endpoint.h"

#include "vexal/connection/server_address_exception.h"

#include <QUrl>

namespace vexal {

std::optional<WebSocketEndpoint> WebSocketEndpoint::fromUrl(QStringView text) {
    const QUrl url(text.trimmed().toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"wss" || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    const QString host = url.host().contains(u':') ? u'[' + url.host() + u']' : url.host();
    const int port = url.port(ServerAddress::defaultPort);
    try {
        const ServerAddress address = ServerAddress::fromText(host + u':' + QString::number(port));
        QString path = url.path(QUrl::FullyEncoded);
        if (path.isEmpty())
            path = QStringLiteral("/");
        if (url.hasQuery())
            path += u'?' + url.query(QUrl::FullyEncoded);
        return WebSocketEndpoint{address, path};
    } catch (const ServerAddressException &) {
        return std::nullopt;
    }
}

} // namespace vexal
