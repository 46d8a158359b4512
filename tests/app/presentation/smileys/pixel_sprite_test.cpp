#include "presentation/smileys/pixel_sprite.h"
#include "presentation/smileys/smiley.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

TEST(PixelSpriteTest, AnOverrideReplacesAndAddsToTheBasePalette) {
    const PixelSprite sprite = sm({QStringLiteral("awz. ")}, {{QLatin1Char('w'), QStringLiteral("#ff5252")},
                                                            {QLatin1Char('z'), QStringLiteral("#0000ff")}});
    EXPECT_EQ(sprite.gridSize, 10);
    EXPECT_EQ(sprite.colorAt(0, 0), QColor(0x2b, 0x2b, 0x2b));
    EXPECT_EQ(sprite.colorAt(0, 1), QColor(0xff, 0x52, 0x52));
    EXPECT_EQ(sprite.colorAt(0, 2), QColor(0, 0, 0xff));
    // "." and a blank are transparent.
    EXPECT_FALSE(sprite.colorAt(0, 3).isValid());
    EXPECT_FALSE(sprite.colorAt(0, 4).isValid());
}

// Frame A drawn at 100 px: the middle of every cell is its colour, or
// transparent where the cell is skipped.
TEST(PixelSpriteTest, PaintsEachCellAsAnOpaqueSquareOfItsColour) {
    const PixelSprite &frame = findSmiley(u"smile")->frames[0];
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintSprite(painter, frame, 100);
    }
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            const QColor expected = frame.colorAt(i, j);
            SCOPED_TRACE(testing::Message() << "row " << i << " column " << j);
            if (expected.isValid())
                EXPECT_EQ(image.pixelColor(j * 10 + 5, i * 10 + 5), expected);
            else
                EXPECT_EQ(image.pixelColor(j * 10 + 5, i * 10 + 5).alpha(), 0);
        }
    }
    EXPECT_EQ(image.pixelColor(25, 45), QColor(Qt::white)); // left eye, row 5
}

TEST(PixelSpriteTest, FractionalCellsLeaveNoGapsBetweenNeighbours) {
    // At 28 px a cell is 2.8 px: without the extra half pixel the row of face
    // colour would show seams.
    const PixelSprite full = sm(QStringList(10, QStringLiteral("yyyyyyyyyy")));
    QImage image(28, 28, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintSprite(painter, full, 28);
    }
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 28; ++x)
            ASSERT_EQ(image.pixelColor(x, y), QColor(0xf5, 0xc5, 0x18)) << x << "," << y;
    }
}

} // namespace
} // namespace ostrel
