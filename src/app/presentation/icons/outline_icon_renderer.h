#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

#include <optional>

namespace ostrel {

// Draws one outline icon (an SVG whose strokes use "currentColor", like the
// Lucide set) at a pixel size, with the stroke width and colour chosen at draw
// time rather than baked into the file. The stroke width is in the icon's own
// view box units (Lucide: a 24-unit grid, 2 by default); none keeps the
// file's own. Returns a transparent image when the SVG cannot be read.
QImage renderOutlineIcon(const QByteArray &svg, std::optional<qreal> strokeWidth, const QColor &colour,
                         QSize pixelSize);

} // namespace ostrel
