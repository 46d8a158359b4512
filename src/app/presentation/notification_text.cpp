/*
 * Picks a short notification text, trying the media type first, then the placeholder bodies, then
 * the text itself. A body is therefore ignored whenever a media type is given.
 */
#include "presentation/notification_text.h"

namespace ostrel {

QString previewBody(const std::optional<QString> &body, const std::optional<QString> &mediaType) {
    // Lower-cased so that "Image/PNG" also counts as a photo.
    const QString mime = mediaType.value_or(QString()).toLower();
    if (mime.startsWith(u"audio/"))
        return QStringLiteral("Voice message");
    if (mime.startsWith(u"image/"))
        return QStringLiteral("Photo");
    if (mime.startsWith(u"video/"))
        return QStringLiteral("Video");
    if (!mime.isEmpty())
        return QStringLiteral("File");

    const QString text = body.value_or(QString()).trimmed();
    if (text.isEmpty())
        return QStringLiteral("New message");
    if (text == u"[voice message]")
        return QStringLiteral("Voice message");
    if (text == u"[photo]")
        return QStringLiteral("Photo");
    static const QString filePrefix = QStringLiteral("[file]");
    if (text.startsWith(filePrefix)) {
        // "[file] tickets.pdf" gives "tickets.pdf"; a bare "[file]" gives "File".
        const QString fileName = text.mid(filePrefix.size()).trimmed();
        return fileName.isEmpty() ? QStringLiteral("File") : fileName;
    }
    return text;
}

} // namespace ostrel
