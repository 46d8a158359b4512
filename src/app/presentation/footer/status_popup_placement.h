#pragma once

#include <QRectF>
#include <QSizeF>

namespace ostrel {

// Where the status popups and the status hint go, in window coordinates.
// Pure functions on rectangles, so the rules can be checked without a window.

// A popup that hangs above its anchor (the footer row, the X-status button).
struct AnchoredPopupPlacement {
    qreal left = 0;
    // The popup's bottom edge; the popup grows upwards from it.
    qreal bottom = 0;
    // The popup scrolls its content beyond this height.
    qreal maxHeight = 0;

    // The popup's box for content of the given height.
    QRectF box(qreal width, qreal contentHeight) const;

    bool operator==(const AnchoredPopupPlacement &) const = default;
};

// Left edge follows the anchor, kept 8 from both window edges (8 when the
// window is too narrow for that); the bottom edge 8 above the anchor. An
// anchor close to the window top still gets room for a short list (120).
AnchoredPopupPlacement placeAnchoredPopup(const QRectF &anchor, const QSizeF &window, qreal width);

inline constexpr qreal kStatusHintWidth = 240;

// The tap hint card: below the anchor when a card of the usual height (88)
// fits above the bottom inset, otherwise above it. The actual height only
// moves the card when it goes above.
QRectF placeStatusHint(const QRectF &anchor, const QSizeF &window, qreal bottomInset, qreal cardHeight);

} // namespace ostrel
