#pragma once

#include <QChar>
#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

class QPainter;

namespace ostrel {

// Letter -> colour text ("#rrggbb") of a sprite.
using SpritePalette = QMap<QChar, QString>;

// One pixel-art frame: gridSize rows of gridSize palette letters, top row
// first; "." or a blank is a transparent cell.
struct PixelSprite {
    int gridSize = 10;
    QStringList rows;
    SpritePalette palette;

    // The opaque colour of a letter, or an invalid colour for a transparent
    // cell (or a letter the palette lacks).
    QColor colorAt(int row, int column) const;
};

// The palette every smiley starts from: outline, face, eyes and mouth.
SpritePalette baseSmileyPalette();

// A sprite from its rows, the base palette with `override`'s entries
// replacing or adding to it.
PixelSprite sm(QStringList rows, const SpritePalette &override = {});

// Draws `sprite` into the size x size square at the painter's origin. Each
// cell is a square of side size/10 + 0.5: the extra half pixel closes the
// hairline gaps that fractional cell sizes would leave.
void paintSprite(QPainter &painter, const PixelSprite &sprite, qreal size);

} // namespace ostrel
