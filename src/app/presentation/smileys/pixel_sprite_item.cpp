/*
 * Paints the frame picked by two QML properties, code and frame. Each setter ignores an equal
 * value, stores a new one before signalling, so handlers read the new state, and then schedules a
 * repaint.
 */
#include "presentation/smileys/pixel_sprite_item.h"

#include "presentation/smileys/smiley.h"

#include <QPainter>

#include <algorithm>

namespace ostrel {

PixelSpriteItem::PixelSpriteItem(QQuickItem *parent) : QQuickPaintedItem(parent) {
    // Hard-edged squares: smoothing would blur the pixel art.
    setAntialiasing(false);
    setImplicitSize(18, 18);
}

void PixelSpriteItem::setCode(const QString &code) {
    if (code == code_)
        return;
    code_ = code;
    Q_EMIT codeChanged();
    update();
}

void PixelSpriteItem::setFrame(int frame) {
    if (frame == frame_)
        return;
    frame_ = frame;
    Q_EMIT frameChanged();
    update();
}

void PixelSpriteItem::paint(QPainter *painter) {
    const Smiley *smiley = findSmiley(code_);
    // The properties change separately, so the index may briefly exceed the new smiley's frame
    // count.
    if (!smiley || frame_ < 0 || frame_ >= int(smiley->frames.size()))
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    paintSprite(*painter, smiley->frames[size_t(frame_)], std::min(width(), height()));
}

} // namespace ostrel
