/*
 * Checks how a media address becomes a URL to play: web addresses pass regardless of the flag,
 * while local paths and file URLs give an empty URL unless local files are allowed.
 */
#include "presentation/media/media_source.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MediaSourceTest, WebAddressesOpenAsTheyAreLocalFilesOnlyWhenTheAppMayReadThem) {
    // The space and the "#" matter: parsed as a URL, the path would end at "#" and the rest would
    // become a fragment.
    const QString path = QStringLiteral("/home/me/Voice notes/voice #1.m4a");
    const struct {
        QString address;
        bool localFileAllowed;
        QUrl url;
    } cases[] = {
        {"https://upload.ostrel.chat/a/voice.ogg", false, QUrl("https://upload.ostrel.chat/a/voice.ogg")},
        {"http://upload.ostrel.chat/clip%20one.mp4", false, QUrl("http://upload.ostrel.chat/clip%20one.mp4")},
        {"HTTPS://upload.ostrel.chat/a.ogg", false, QUrl("HTTPS://upload.ostrel.chat/a.ogg")},
        {path, true, QUrl::fromLocalFile(path)},
        {path, false, QUrl()},
        {"file:///home/me/voice.m4a", true, QUrl("file:///home/me/voice.m4a")},
        {"file:///etc/passwd", false, QUrl()},
        {"", true, QUrl()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mediaSourceUrl(c.address, c.localFileAllowed), c.url)
            << c.address.toStdString() << " " << c.localFileAllowed;
    // Converting back shows that the escaped URL still names the very same file.
    EXPECT_EQ(mediaSourceUrl(path, true).toLocalFile(), path);
}

} // namespace
} // namespace ostrel
