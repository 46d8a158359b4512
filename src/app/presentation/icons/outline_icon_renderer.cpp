/*
 * Draws an SVG icon in two stages: its text is edited to set stroke width and colour, then the
 * result is rendered into a transparent image. A translucent colour adds a second pass that copies
 * the opaque picture at reduced opacity.
 */
#include "presentation/icons/outline_icon_renderer.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ostrel {

namespace {

// Works on the SVG's text, so only widths written as stroke-width attributes are replaced, on
// every element that has one. The colour's alpha is dropped here, and renderOutlineIcon applies it
// later.
QByteArray restyled(QByteArray svg, std::optional<qreal> strokeWidth, const QColor &colour) {
    if (strokeWidth) {
        static const QRegularExpression strokeWidthAttribute(QStringLiteral(R"(stroke-width="[^"]*")"));
        const QString replacement = QStringLiteral("stroke-width=\"%1\"").arg(*strokeWidth, 0, 'g', 6);
        svg = QString::fromUtf8(svg).replace(strokeWidthAttribute, replacement).toUtf8();
    }
    // Opacity is applied to the finished picture instead: as a stroke opacity
    // it would darken wherever two strokes of the icon cross.
    return svg.replace("currentColor", colour.name(QColor::HexRgb).toLatin1());
}

QImage transparentImage(QSize pixelSize) {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

} // namespace

QImage renderOutlineIcon(const QByteArray &svg, std::optional<qreal> strokeWidth, const QColor &colour,
                         QSize pixelSize) {
    QImage image = transparentImage(pixelSize);
    QSvgRenderer renderer(restyled(svg, strokeWidth, colour));
    // An unreadable SVG or an empty size returns before any painter is opened on the image.
    if (!renderer.isValid() || pixelSize.isEmpty())
        return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    {
        // The block ends the painter before the image is returned or drawn into another one.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
    }
    if (colour.alpha() == 255)
        return image;
    QImage faded = transparentImage(pixelSize);
    QPainter painter(&faded);
    // An alpha of 128 gives an opacity of about 0.5, applied once to each finished pixel.
    painter.setOpacity(colour.alphaF());
    painter.drawImage(0, 0, image);
    return faded;
}

} // namespace ostrel
