#include "presentation/footer/popup_shadow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ostrel {
namespace {

int alphaAt(const QImage &tile, int x, int y) {
    return qAlpha(tile.pixel(x, y));
}

TEST(PopupShadowTest, TileIsANinePatchOfTheBlurredCard) {
    const PopupShadowLook look{.cornerRadius = 14, .blur = 40, .opacity = 0.45};
    const int reach = popupShadowReach(look.blur);
    const int border = popupShadowTileBorder(look);
    EXPECT_EQ(reach, 71); // three sigmas of 23.59
    const QImage tile = popupShadowTile(look);
    ASSERT_EQ(tile.size(), QSize(2 * border + 1, 2 * border + 1));

    const int full = qRound(255 * look.opacity);
    EXPECT_EQ(alphaAt(tile, 0, 0), 0);
    EXPECT_LE(alphaAt(tile, border, 0), 1);
    // On the card's edge the shadow is half as dark as under the card.
    EXPECT_NEAR(alphaAt(tile, border, reach), full / 2.0, 1.5);
    EXPECT_NEAR(alphaAt(tile, border, border), full, 1);
    // The middle row and column are what a BorderImage stretches: flat.
    for (int y = 0; y < tile.height(); y += 7) {
        EXPECT_LE(std::abs(alphaAt(tile, border - 1, y) - alphaAt(tile, border, y)), 1) << y;
        EXPECT_LE(std::abs(alphaAt(tile, y, border - 1) - alphaAt(tile, y, border)), 1) << y;
    }
}

TEST(PopupShadowTest, ProviderReadsTheLookFromTheId) {
    PopupShadowProvider provider;
    QSize size;
    const QImage tile = provider.requestImage("10/16/0.54", &size, {});
    const PopupShadowLook look{.cornerRadius = 10, .blur = 16, .opacity = 0.54};
    EXPECT_EQ(size, tile.size());
    EXPECT_EQ(tile, popupShadowTile(look));
}

} // namespace
} // namespace ostrel
