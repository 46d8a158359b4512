#pragma once

#include <QImage>
#include <QQuickImageProvider>

namespace ostrel {

// The soft shadow of a rounded card, drawn once per look as a nine-patch tile
// and stretched by a BorderImage to any card: blurring in the scene graph is
// slow on the software backend (the 2D canvas takes seconds for one popup) and
// missing without shaders.
struct PopupShadowLook {
    qreal cornerRadius = 14;
    // Blur radius as design tools count it: sigma = 0.57735 × blur + 0.5.
    qreal blur = 40;
    qreal opacity = 0.45;
};

// How far the shadow reaches beyond the card (three sigmas).
int popupShadowReach(qreal blur);

// The tile: the card's outline blurred, black with the look's opacity. Its
// corners (2 × reach + corner radius square) hold everything that varies; the
// single middle row and column are flat, so a BorderImage with that border
// and the tile placed `reach` around the card gives the card's shadow.
QImage popupShadowTile(const PopupShadowLook &look);
int popupShadowTileBorder(const PopupShadowLook &look);

// "image://popupshadow/<corner radius>/<blur>/<opacity>".
class PopupShadowProvider : public QQuickImageProvider {
public:
    static constexpr const char *kId = "popupshadow";

    PopupShadowProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

} // namespace ostrel
