/*
 * Turns a QML anchor item into a rectangle in window coordinates and passes it, with the window
 * size, to the pure placement functions. Both invokables go through anchorBox first and answer
 * with an empty value when it finds nothing, so the placement rules are not run for a missing or
 * hidden item. No state is kept: an answer is a snapshot, and the caller has to ask again after
 * the anchor or the window moves.
 */
#include "presentation/footer/status_popup_placement_qml.h"

#include "presentation/footer/status_popup_placement.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <optional>

namespace ostrel {

namespace {

struct AnchorBox {
    QRectF box;
    QSizeF window;
};

std::optional<AnchorBox> anchorBox(const QQuickItem *anchor) {
    if (!anchor || !anchor->isVisible() || !anchor->window())
        return std::nullopt;
    const QQuickWindow *window = anchor->window();
    // The rectangle starts at the item's own origin; mapping it to the scene adds the offsets and
    // transforms of its parents.
    return AnchorBox{anchor->mapRectToScene(QRectF(0, 0, anchor->width(), anchor->height())),
                     QSizeF(window->width(), window->height())};
}

} // namespace

qreal StatusPopupPlacement::hintWidth() const {
    return kStatusHintWidth;
}

QVariantMap StatusPopupPlacement::anchored(QQuickItem *anchor, qreal width) const {
    const auto found = anchorBox(anchor);
    if (!found)
        return {};
    const AnchoredPopupPlacement placement = placeAnchoredPopup(found->box, found->window, width);
    return {
        {QStringLiteral("left"), placement.left},
        {QStringLiteral("bottom"), placement.bottom},
        {QStringLiteral("maxHeight"), placement.maxHeight},
    };
}

QRectF StatusPopupPlacement::hint(QQuickItem *anchor, qreal cardHeight, qreal bottomInset) const {
    const auto found = anchorBox(anchor);
    if (!found)
        return {};
    return placeStatusHint(found->box, found->window, bottomInset, cardHeight);
}

} // namespace ostrel
