#include "presentation/chat/mime_by_name.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MimeByNameTest, TheExtensionNamesTheType) {
    const std::vector<std::pair<QString, QString>> cases{
        {"a.png", "image/png"},
        {"photo.JPG", "image/jpeg"},
        {"photo.jpeg", "image/jpeg"},
        {"anim.Gif", "image/gif"},
        {"x.webp", "image/webp"},
        {"paper.pdf", "application/pdf"},
        {"notes.txt", "text/plain"},
        {"song.MP3", "audio/mpeg"},
        {"voice_1.m4a", "audio/mp4"},
        {"clip.aac", "audio/mp4"},
        {"film.mp4", "video/mp4"},
        {"sound.ogg", "audio/ogg"},
        {"archive.tar.png", "image/png"},
        {"IMG_0001.HEIC", "application/octet-stream"},
        {"report.docx", "application/octet-stream"},
        {"png", "application/octet-stream"},
        {"trailing.", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto &[name, mime] : cases)
        EXPECT_EQ(mimeForFileName(name), mime) << name.toStdString();
}

} // namespace
} // namespace ostrel
