#include "presentation/desktop/tray_icon_art.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

QImage imageOf(const QIcon &icon, int size) {
    return icon.pixmap(QSize(size, size), 1.0).toImage();
}

bool isBadgeRed(QColor color) {
    return color.alpha() > 200 && color.red() > 200 && color.green() < 110 && color.blue() < 110;
}

TEST(TrayIconArt, TheAppsOwnPictureIsBuiltIn) {
    const QImage own(kTrayIconPath);
    ASSERT_FALSE(own.isNull());
    const QImage shown = imageOf(trayIcon(kTrayIconPath), own.width());
    EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32_Premultiplied),
              own.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(TrayIconArt, AMissingPictureFallsBackToADrawnOne) {
    const QIcon icon = trayIcon(QStringLiteral(":/no/such/tray_icon.png"));
    ASSERT_FALSE(icon.isNull());
    const QImage image = imageOf(icon, 22);
    EXPECT_GT(image.pixelColor(11, 11).alpha(), 0); // not an empty square
}

TEST(TrayIconArt, ACountIsDrawnTopRightOverThePicture) {
    const QIcon base = fallbackTrayIcon();
    for (int size : {16, 22, 32, 64}) {
        SCOPED_TRACE(size);
        for (int count : {1, 42, 99, 150}) {
            SCOPED_TRACE(count);
            const QImage badged = imageOf(trayIconWithCount(base, count), size);
            const QImage plain = imageOf(base, size);
            ASSERT_EQ(badged.size(), QSize(size, size));
            // The badge's edge just right of its middle, past the digits.
            const int inset = qMax(1, size / 16);
            EXPECT_TRUE(isBadgeRed(badged.pixelColor(size - 1 - inset, size / 4)));
            // The lower left quarter is the picture itself.
            EXPECT_EQ(badged.pixelColor(size / 4, size * 3 / 4), plain.pixelColor(size / 4, size * 3 / 4));
        }
    }
}

TEST(TrayIconArt, NoCountIsThePlainPicture) {
    const QIcon base = fallbackTrayIcon();
    EXPECT_EQ(trayIconWithCount(base, 0).cacheKey(), base.cacheKey());
    EXPECT_EQ(trayIconWithCount(base, -3).cacheKey(), base.cacheKey());
}

} // namespace
} // namespace ostrel
