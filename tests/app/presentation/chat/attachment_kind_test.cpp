/*
 * Checks how an attachment is sorted into image, audio, video or plain file from its address and
 * optional MIME type, and how its file name is cut from the address.
 */
#include "presentation/chat/attachment_kind.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(AttachmentKindTest, MimeTypeFirstThenTheExtension) {
    using K = AttachmentKind;
    struct Case {
        QString address;
        std::optional<QString> mime;
        AttachmentKind kind;
    };
    // A telling MIME type beats the extension, so clip.mp4 sent as audio/mp4 is audio. The generic
    // application/octet-stream leaves x.flac to its extension, which is read without case. HEIC
    // counts as an image by MIME type but not by extension, and a last segment "png" without a dot
    // has no extension.
    const std::vector<Case> cases{
        {"https://u.example/a/PHOTO.JPG", std::nullopt, K::Image},
        {"https://u.example/a/x.webp", std::nullopt, K::Image},
        {"https://u.example/a/blob", QStringLiteral("image/heic"), K::Image},
        {"https://u.example/a/voice.m4a", std::nullopt, K::Audio},
        {"/home/me/voice.OPUS", std::nullopt, K::Audio},
        {"https://u.example/a/x.flac", QStringLiteral("application/octet-stream"), K::Audio},
        {"https://u.example/a/x.mkv", std::nullopt, K::Video},
        {"https://u.example/a/x.M4V", std::nullopt, K::Video},
        {"https://u.example/a/clip.mp4", QStringLiteral("audio/mp4"), K::Audio},
        {"https://u.example/a/song.mp3", QStringLiteral("image/png"), K::Image},
        {"https://u.example/a/paper.pdf", QStringLiteral("application/pdf"), K::File},
        {"https://u.example/a/photo.heic", std::nullopt, K::File},
        {"https://u.example/a/png", std::nullopt, K::File},
    };
    for (const auto &c : cases)
        EXPECT_EQ(attachmentKindOf(c.address, c.mime), c.kind) << c.address.toStdString();
}

TEST(AttachmentKindTest, TheFileNameIsTheLastSegment) {
    EXPECT_EQ(attachmentFileName(QStringLiteral("https://u.example/a/b/paper.pdf")), "paper.pdf");
    EXPECT_EQ(attachmentFileName(QStringLiteral("paper.pdf")), "paper.pdf");
    // An address that ends in a slash has an empty last segment, so the name is empty and not "a".
    EXPECT_EQ(attachmentFileName(QStringLiteral("https://u.example/a/")), "");
}

} // namespace
} // namespace ostrel
