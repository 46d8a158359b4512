#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>

namespace ostrel {

// A picture scaled to the item and cut to rounded corners with antialiased
// edges. Qt Quick's own Image cannot round its corners without a shader
// effect, and shader effects draw nothing under the software renderer.
// The picture is scaled down once per pixel size with area averaging, so a
// large source stays crisp at a small size.
class RoundedPicture : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    // Corner radius in logical pixels; a negative radius counts as 0.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)

public:
    explicit RoundedPicture(QQuickItem *parent = nullptr);

    QUrl source() const { return source_; }
    void setSource(const QUrl &source);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void radiusChanged();

private:
    QUrl source_;
    qreal radius_ = 0;
    QImage picture_;
    QImage scaled_; // picture_ at the last painted pixel size
};

} // namespace ostrel
