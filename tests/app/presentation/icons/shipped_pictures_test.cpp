/*
 * Gathers the picture paths named by the status catalogue, then loads each from the Qt resources
 * to check its size, alpha channel and visible area.
 */
#include "domain/status_catalogue.h"
#include "presentation/status_pictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace ostrel {
namespace {

struct Picture {
    QString path;
    QSize size;
};

std::vector<Picture> shippedPictures() {
    const QSize statusSize(64, 64);
    std::vector<Picture> pictures;
    for (const auto &status : standardStatuses())
        pictures.push_back({standardStatusPicture(status), statusSize});
    // The offline icon is added by itself and is counted apart from the list of standard statuses.
    pictures.push_back({standardStatusIcon(QStringLiteral("offline")), statusSize});
    for (const auto &asset : xStatusAssets())
        pictures.push_back({xStatusPicture(asset), statusSize});
    pictures.push_back({birthdayBalloonPicture(), statusSize});
    pictures.push_back({QStringLiteral("assets/brand/app_icon_512.png"), {512, 512}});
    pictures.push_back({QStringLiteral("assets/tray/tray_icon.png"), {64, 64}});
    return pictures;
}

// Every picture the status catalogue, the logo and the tray name is compiled
// into the resources, readable, and has something on it.
TEST(ShippedPicturesTest, EveryNamedPictureIsInTheResources) {
    const auto pictures = shippedPictures();
    // The terms follow the order of collection: standard statuses, offline, extended statuses,
    // balloon, then logo and tray, 49 in all. A catalogue that grows or shrinks needs this sum
    // changed too.
    EXPECT_EQ(pictures.size(), 11u + 1u + 34u + 1u + 2u);
    for (const auto &picture : pictures) {
        SCOPED_TRACE(picture.path.toStdString());
        const QImage image(QStringLiteral(":/") + picture.path);
        // A missing picture ends the whole test, so later paths stay unchecked in that run.
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), picture.size);
        EXPECT_TRUE(image.hasAlphaChannel());
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int visible = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                visible += qAlpha(argb.pixel(x, y)) > 0 ? 1 : 0;
        // For a 64 by 64 picture this asks for more than 409 pixels that are not fully
        // transparent.
        EXPECT_GT(visible, argb.width() * argb.height() / 10);
    }
}

} // namespace
} // namespace ostrel
