#include "presentation/media/media_source.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(MediaSourceTest, WebAddressesAndFileUrlsStayLocalPathsBecomeFileUrls) {
    const struct {
        QString address;
        QUrl url;
    } cases[] = {
        {"https://upload.ostrel.chat/a/voice.ogg", QUrl("https://upload.ostrel.chat/a/voice.ogg")},
        {"http://upload.ostrel.chat/clip%20one.mp4", QUrl("http://upload.ostrel.chat/clip%20one.mp4")},
        {"file:///home/me/voice.m4a", QUrl("file:///home/me/voice.m4a")},
        {"/home/me/Voice notes/voice #1.m4a", QUrl::fromLocalFile("/home/me/Voice notes/voice #1.m4a")},
        {"", QUrl()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mediaSourceUrl(c.address), c.url) << c.address.toStdString();
    EXPECT_EQ(mediaSourceUrl("/home/me/Voice notes/voice #1.m4a").toLocalFile(), "/home/me/Voice notes/voice #1.m4a");
}

} // namespace
} // namespace ostrel
