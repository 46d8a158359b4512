#pragma once

#include "presentation/smileys/pixel_sprite.h"

#include <QQuickPaintedItem>

namespace ostrel {

// Draws one frame of a smiley ("PixelSpriteItem" in QML), chosen by the
// smiley's code and the frame index; an unknown code or index draws nothing.
// The sprite fills the item's smaller side.
class PixelSpriteItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(int frame READ frame WRITE setFrame NOTIFY frameChanged)
public:
    explicit PixelSpriteItem(QQuickItem *parent = nullptr);

    QString code() const { return code_; }
    void setCode(const QString &code);
    int frame() const { return frame_; }
    void setFrame(int frame);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void codeChanged();
    void frameChanged();

private:
    QString code_;
    int frame_ = 0;
};

} // namespace ostrel
