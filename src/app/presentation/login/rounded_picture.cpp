/*
 * Loads a picture when its source is set and paints it as a brush filling a rounded rectangle. The
 * original is kept beside a copy scaled to device pixels, which paint rebuilds only when the pixel
 * size changes.
 */
#include "presentation/login/rounded_picture.h"

#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>

namespace ostrel {
namespace {

QString localPath(const QUrl &url) {
    // QImage takes file names, not URLs: "qrc:/a/b.png" has to become ":/a/b.png".
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

} // namespace

RoundedPicture::RoundedPicture(QQuickItem *parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void RoundedPicture::setSource(const QUrl &source) {
    if (source_ == source)
        return;
    source_ = source;
    picture_ = source.isEmpty() ? QImage() : QImage(localPath(source));
    // paint compares sizes only, so without this reset a new picture at the same size would still
    // show the old one.
    scaled_ = QImage();
    Q_EMIT sourceChanged();
    update();
}

void RoundedPicture::setRadius(qreal radius) {
    radius = std::max<qreal>(radius, 0);
    // qFuzzyCompare does not work well against 0, so both sides are shifted by 1.
    if (qFuzzyCompare(radius_ + 1, radius + 1))
        return;
    radius_ = radius;
    Q_EMIT radiusChanged();
    update();
}

void RoundedPicture::paint(QPainter *painter) {
    if (picture_.isNull() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(std::lround(width() * dpr), std::lround(height() * dpr));
    if (scaled_.size() != pixels) {
        scaled_ = picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QRectF box(0, 0, width(), height());
    // The radius is capped at half the shorter side: 50 on a 40 by 20 item becomes 10.
    const qreal r = std::min({radius_, width() / 2, height() / 2});
    // Filling the rounded shape with the picture antialiases its edges; a
    // clip path would not.
    QBrush brush(scaled_);
    // The brush holds device pixels but the painter works in logical ones. At a ratio of 1.5 a
    // 40-wide item has a 60-wide picture, scaled back to 40 here.
    brush.setTransform(QTransform::fromScale(1 / dpr, 1 / dpr));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(box, r, r);
}

} // namespace ostrel
