#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// Escaped XML text: content escapes & < >; attribute values also the double quote.
QString escapeXmlText(const QString &text);
QString escapeXmlAttribute(const QString &text);

// "image" for image media types, else "file".
QString mediaTag(const std::optional<QString> &mime);
// The last path segment of the URL, else the whole URL.
QString fileNameOfUrl(const QString &url);

// The parts of one outgoing chat message.
struct OutgoingMessage {
    QString peer;
    QString body;
    QString id;
    std::optional<QString> attachmentUrl;
    std::optional<QString> attachmentMime;
    std::optional<QString> editOfStanzaId;
    std::optional<QString> replyToStanzaId;
};

QString cleartextMessageXml(const OutgoingMessage &message);
// The text that is signed and encrypted for the peer.
QString signcryptXml(const OutgoingMessage &message, qint64 unixSeconds);
// The message carrying the armoured signcrypt text.
QString encryptedMessageXml(const OutgoingMessage &message, const QString &armoured);

QString chatStateXml(const QString &to, const QString &state, const QString &id);
QString displayedMarkerXml(const QString &to, const QString &markedId, const QString &id);
// In the namespace the request came in.
QString receiptXml(const QString &to, const QString &receivedId, const QString &receiptNamespace);
QString retractionXml(const QString &to, const QString &target, const QString &id);

} // namespace ostrel
