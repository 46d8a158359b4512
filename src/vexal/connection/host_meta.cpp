/*
 * Extracts the WebSocket endpoint from a host-meta document in its JSON or XRD form. Both parsers
 * look for links of the same relation and leave it to WebSocketEndpoint::fromUrl to accept or
 * reject the address. The result is empty when the document is malformed or no link is accepted.
 */
#include "vexal/connection/host_meta.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QXmlStreamReader>

namespace vexal {

namespace {

const QString kWebSocketRelation = QStringLiteral("urn:xmpp:alt-connections:websocket");
const QString kXrdNamespace = QStringLiteral("http://docs.oasis-open.org/ns/xri/xrd-1.0");

} // namespace

HostMeta HostMeta::fromJson(const QByteArray &document) {
    HostMeta meta;
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return meta;
    for (const QJsonValue &link : json.object().value(u"links").toArray()) {
        const QJsonObject object = link.toObject();
        if (object.value(u"rel").toString() != kWebSocketRelation)
            continue;
        // The assignment is also the test: a rejected href leaves webSocket empty and the search
        // goes on with the next link.
        if ((meta.webSocket = WebSocketEndpoint::fromUrl(object.value(u"href").toString())))
            break;
    }
    return meta;
}

HostMeta HostMeta::fromXml(const QByteArray &document) {
    HostMeta found;
    QXmlStreamReader reader(document);
    if (!reader.readNextStartElement() || reader.name() != u"XRD" || reader.namespaceUri() != kXrdNamespace)
        return {};
    while (reader.readNextStartElement()) {
        if (reader.name() == u"Link" && reader.namespaceUri() == kXrdNamespace && !found.webSocket
            && reader.attributes().value(QStringLiteral("rel")) == kWebSocketRelation)
            found.webSocket = WebSocketEndpoint::fromUrl(reader.attributes().value(QStringLiteral("href")));
        // Moves past the children of this element, so that the loop sees only direct children of
        // the root.
        reader.skipCurrentElement();
    }
    // Read to the end: a document that turns out malformed names nothing.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError())
        return {};
    return found;
}

} // namespace vexal
