#include "presentation/footer/status_popup_placement.h"

#include <algorithm>

namespace ostrel {

namespace {

constexpr qreal kEdgeMargin = 8;
constexpr qreal kPopupGap = 8;
constexpr qreal kMinPopupHeight = 120;
constexpr qreal kHintGap = 6;
constexpr qreal kAssumedHintHeight = 88;

// std::clamp is undefined for an empty range; the popups then sit at the margin.
qreal clampedLeft(qreal left, qreal highest) {
    if (highest < kEdgeMargin)
        return kEdgeMargin;
    return std::clamp(left, kEdgeMargin, highest);
}

} // namespace

QRectF AnchoredPopupPlacement::box(qreal width, qreal contentHeight) const {
    const qreal height = std::min(contentHeight, maxHeight);
    return {left, bottom - height, width, height};
}

AnchoredPopupPlacement placeAnchoredPopup(const QRectF &anchor, const QSizeF &window, qreal width) {
    return {
        .left = clampedLeft(anchor.left(), window.width() - width - kEdgeMargin),
        .bottom = anchor.top() - kPopupGap,
        .maxHeight = std::max(anchor.top() - 2 * kPopupGap, kMinPopupHeight),
    };
}

QRectF placeStatusHint(const QRectF &anchor, const QSizeF &window, qreal bottomInset, qreal cardHeight) {
    const qreal left = clampedLeft(anchor.left(), window.width() - kStatusHintWidth - kEdgeMargin);
    const qreal belowTop = anchor.bottom() + kHintGap;
    if (belowTop + kAssumedHintHeight < window.height() - bottomInset)
        return {left, belowTop, kStatusHintWidth, cardHeight};
    return {left, anchor.top() - kHintGap - cardHeight, kStatusHintWidth, cardHeight};
}

} // namespace ostrel
