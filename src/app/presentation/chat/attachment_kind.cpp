/*
 * Classifies an attachment by the prefix of its MIME type or the ending of its address, and cuts
 * the name for its chip out of that address.
 */
#include "presentation/chat/attachment_kind.h"

#include <QStringList>

namespace ostrel {

namespace {

bool endsWithAny(const QString &address, const QStringList &extensions) {
    for (const QString &extension : extensions)
        if (address.endsWith(extension, Qt::CaseInsensitive))
            return true;
    return false;
}

// An absent MIME type matches no prefix, which leaves the address's ending to decide.
bool mimeStartsWith(const std::optional<QString> &mime, QLatin1String prefix) {
    return mime && mime->startsWith(prefix);
}

} // namespace

AttachmentKind attachmentKindOf(const QString &address, const std::optional<QString> &mime) {
    static const QStringList images{".png", ".jpg", ".jpeg", ".gif", ".webp"};
    static const QStringList audio{".mp3", ".m4a", ".aac", ".ogg", ".opus", ".wav", ".flac"};
    static const QStringList video{".mp4", ".mov", ".mkv", ".webm", ".m4v"};
    if (mimeStartsWith(mime, QLatin1String("image/")) || endsWithAny(address, images))
        return AttachmentKind::Image;
    if (mimeStartsWith(mime, QLatin1String("audio/")) || endsWithAny(address, audio))
        return AttachmentKind::Audio;
    if (mimeStartsWith(mime, QLatin1String("video/")) || endsWithAny(address, video))
        return AttachmentKind::Video;
    return AttachmentKind::File;
}

QString attachmentFileName(const QString &address) {
    // Without a "/" lastIndexOf gives -1, so mid starts at 0 and returns the whole address; an
    // address ending in "/" gives an empty name.
    return address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace ostrel
