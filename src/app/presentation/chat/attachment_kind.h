#pragma once

#include <QString>

#include <optional>

namespace ostrel {

// How a message row draws its attachment.
enum class AttachmentKind { Image, Audio, Video, File };

// The kind from the MIME type when it names one, else from the address's
// extension (case-insensitive); a file when neither tells.
AttachmentKind attachmentKindOf(const QString &address, const std::optional<QString> &mime);

// The name a file chip shows: the address after its last "/".
QString attachmentFileName(const QString &address);

} // namespace ostrel
