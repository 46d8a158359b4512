/*
 * Maps the text after a file name's last dot to a MIME type through a fixed table, with a generic
 * binary type as the fallback.
 */
#include "presentation/chat/mime_by_name.h"

#include <QHash>

namespace ostrel {

QString mimeForFileName(const QString &fileName) {
    // A fixed table rather than the system's MIME database, so what a peer
    // receives does not depend on the sender's desktop.
    static const QHash<QString, QString> byExtension{
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},
        {QStringLiteral("pdf"), QStringLiteral("application/pdf")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("aac"), QStringLiteral("audio/mp4")},
        {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},
    };
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // "Scan.v2.PDF" is looked up as "pdf" and gives "application/pdf", while "notes.zip"
        // misses the table and falls through to the generic type, as a name without a dot does.
        const auto found = byExtension.constFind(fileName.mid(dot + 1).toLower());
        if (found != byExtension.cend())
            return *found;
    }
    return QStringLiteral("application/octet-stream");
}

} // namespace ostrel
