/*
 * Checks the one line of text that previewBody() makes for a notification out of a message body
 * and a media type. A single table holds the cases in the order of the decision: media type first,
 * then placeholder bodies, then plain text. Each entry is independent of the others.
 */
#include "presentation/notification_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ostrel {
namespace {

// For both inputs std::nullopt means absent, while QString() is present but empty. The table uses
// both forms, since either of them must count as nothing given.
struct PreviewCase {
    std::optional<QString> body;
    std::optional<QString> mediaType;
    QString expected;
};

TEST(PreviewBody, LabelsAttachmentsAndPlaceholders) {
    // After the file placeholder the rest is trimmed and used as the name, with or without a space
    // in between; if nothing is left, the label is "File". The last entry shows that markup
    // characters pass through unchanged.
    const std::vector<PreviewCase> cases = {
        // The media type decides first, in any letter case.
        {QString(), QStringLiteral("IMAGE/PNG"), QStringLiteral("Photo")},
        {std::nullopt, QStringLiteral("audio/mp4"), QStringLiteral("Voice message")},
        {QStringLiteral("clip"), QStringLiteral("video/quicktime"), QStringLiteral("Video")},
        {QStringLiteral("report"), QStringLiteral("application/pdf"), QStringLiteral("File")},
        // Without one, the placeholder bodies of media messages.
        {QStringLiteral("[file] report.pdf"), std::nullopt, QStringLiteral("report.pdf")},
        {QStringLiteral("[file]"), std::nullopt, QStringLiteral("File")},
        {QStringLiteral("[file]   "), QString(), QStringLiteral("File")},
        {QStringLiteral("[file]notes.txt"), std::nullopt, QStringLiteral("notes.txt")},
        {QStringLiteral(" [voice message] "), std::nullopt, QStringLiteral("Voice message")},
        {QStringLiteral("[photo]"), std::nullopt, QStringLiteral("Photo")},
        // Only the exact placeholder counts.
        {QStringLiteral("[photo] of us"), std::nullopt, QStringLiteral("[photo] of us")},
        {QStringLiteral("[Photo]"), std::nullopt, QStringLiteral("[Photo]")},
        // Plain text, trimmed; nothing to show gives a generic line.
        {QStringLiteral("  see you at 5\n"), std::nullopt, QStringLiteral("see you at 5")},
        {QStringLiteral("   "), std::nullopt, QStringLiteral("New message")},
        {std::nullopt, std::nullopt, QStringLiteral("New message")},
        {QStringLiteral("<b>&</b>"), std::nullopt, QStringLiteral("<b>&</b>")},
    };
    for (const auto &c : cases) {
        // value_or() replaces only an absent value. A body that is present but empty shows as
        // nothing before the bar, so the trace keeps the two apart.
        SCOPED_TRACE((c.body.value_or(QStringLiteral("<none>")) + QStringLiteral(" | ") +
                      c.mediaType.value_or(QStringLiteral("<none>")))
                         .toStdString());
        EXPECT_EQ(previewBody(c.body, c.mediaType), c.expected);
    }
}

} // namespace
} // namespace ostrel
