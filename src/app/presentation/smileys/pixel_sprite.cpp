/*
 * Turns rows of palette letters into coloured squares on a painter. sm joins the rows with a
 * palette, and paintSprite asks colorAt for each cell and skips those that come back invalid.
 */
#include "presentation/smileys/pixel_sprite.h"

#include <QPainter>

namespace ostrel {

QColor PixelSprite::colorAt(int row, int column) const {
    // The column is checked against its own row, so rows of unequal length are fine.
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    const QChar letter = rows[row][column];
    if (letter == QLatin1Char('.') || letter == QLatin1Char(' '))
        return {};
    const auto it = palette.constFind(letter);
    if (it == palette.cend() || !it->startsWith(QLatin1Char('#')))
        return {};
    bool ok = false;
    // "#f5c518" is read as hex 0xf5c518, then given full alpha to make 0xfff5c518.
    const uint rgb = QStringView(*it).mid(1).toUInt(&ok, 16);
    return ok ? QColor::fromRgb(QRgb(0xff000000u | rgb)) : QColor();
}

SpritePalette baseSmileyPalette() {
    return {
        {QLatin1Char('a'), QStringLiteral("#2b2b2b")},
        {QLatin1Char('y'), QStringLiteral("#f5c518")},
        {QLatin1Char('w'), QStringLiteral("#ffffff")},
    };
}

PixelSprite sm(QStringList rows, const SpritePalette &override) {
    PixelSprite sprite;
    sprite.rows = std::move(rows);
    sprite.palette = baseSmileyPalette();
    // Must follow the base palette, because inserting a map replaces the values of keys already
    // present.
    sprite.palette.insert(override);
    return sprite;
}

void paintSprite(QPainter &painter, const PixelSprite &sprite, qreal size) {
    // At size 18 a cell steps by 1.8 but is painted 2.3 wide.
    const qreal cell = size / sprite.gridSize;
    for (int i = 0; i < sprite.rows.size(); ++i) {
        for (int j = 0; j < sprite.rows[i].size(); ++j) {
            const QColor color = sprite.colorAt(i, j);
            if (color.isValid())
                painter.fillRect(QRectF(j * cell, i * cell, cell + 0.5, cell + 0.5), color);
        }
    }
}

} // namespace ostrel
