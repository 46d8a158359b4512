/*
 * Checks where an anchored popup and a hint card land, first as plain geometry and then through
 * the object QML calls. The geometry takes an anchor rectangle and a window size in window
 * coordinates. The QML side starts from a live item instead, so it has to find the item's place in
 * its window first and gives an empty result when it cannot.
 */
#include "presentation/footer/status_popup_placement.h"
#include "presentation/footer/status_popup_placement_qml.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace ostrel {
namespace {

struct AnchoredCase {
    const char *name;
    QRectF anchor;
    QSizeF window;
    qreal width;
    AnchoredPopupPlacement expected;
};

TEST(StatusPopupPlacementTest, AnchoredPopupHangsAboveItsAnchor) {
    // The popup ends 8 above the anchor (500 - 8 = 492) and may grow to 8 below the window's top
    // (492 - 8 = 484). With the anchor at 100 only 84 would remain, so the height is raised to
    // 120. At the right edge left becomes 800 - 336 - 8 = 456; in a window too narrow for both
    // margins the left margin of 8 wins.
    const std::vector<AnchoredCase> cases{
        {"plenty of room", {100, 500, 300, 48}, {800, 600}, 212, {.left = 100, .bottom = 492, .maxHeight = 484}},
        {"anchor near the top keeps 120", {100, 100, 300, 48}, {800, 600}, 212, {.left = 100, .bottom = 92, .maxHeight = 120}},
        {"right edge", {700, 500, 32, 32}, {800, 600}, 336, {.left = 456, .bottom = 492, .maxHeight = 484}},
        {"left edge", {2, 500, 32, 32}, {800, 600}, 212, {.left = 8, .bottom = 492, .maxHeight = 484}},
        {"exact fit", {40, 500, 32, 32}, {228, 600}, 212, {.left = 8, .bottom = 492, .maxHeight = 484}},
        {"window narrower than the popup", {40, 500, 32, 32}, {200, 600}, 212, {.left = 8, .bottom = 492, .maxHeight = 484}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(placeAnchoredPopup(c.anchor, c.window, c.width), c.expected) << c.name;
}

TEST(StatusPopupPlacementTest, TallContentIsCutToTheMaximumAndStillEndsAboveTheAnchor) {
    // The bottom edge stays at 92 whatever the content height. A height of 400 is cut to 120, so
    // the top is 92 - 120 = -28, above the window; a height of 80 fits and starts at 12.
    const AnchoredPopupPlacement near = placeAnchoredPopup({100, 100, 300, 48}, {800, 600}, 212);
    EXPECT_EQ(near.box(212, 400), QRectF(100, -28, 212, 120));
    EXPECT_EQ(near.box(212, 80), QRectF(100, 12, 212, 80));
}

struct HintCase {
    const char *name;
    QRectF anchor;
    QSizeF window;
    qreal bottomInset;
    QRectF expected;
};

TEST(StatusPopupPlacementTest, HintGoesBelowWhenTheUsualCardFitsElseAbove) {
    const qreal cardHeight = 70;
    // Below means 6 under the anchor (120 + 6 = 126), above means 520 - 6 - 70 = 444. The side is
    // not chosen from the given height of 70 alone: with the inset of 34 a card from 486 to 556
    // would end before 566, yet it goes above.
    const std::vector<HintCase> cases{
        {"below", {50, 100, 20, 20}, {800, 600}, 0, {50, 126, 240, 70}},
        {"above near the bottom", {50, 520, 20, 20}, {800, 600}, 0, {50, 444, 240, 70}},
        {"fits without the inset", {50, 460, 20, 20}, {800, 600}, 0, {50, 486, 240, 70}},
        {"the bottom inset pushes it above", {50, 460, 20, 20}, {800, 600}, 34, {50, 384, 240, 70}},
        {"right edge", {700, 100, 20, 20}, {800, 600}, 0, {552, 126, 240, 70}},
        {"left edge", {3, 100, 20, 20}, {800, 600}, 0, {8, 126, 240, 70}},
        {"window narrower than the card", {100, 100, 20, 20}, {200, 600}, 0, {8, 126, 240, 70}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(placeStatusHint(c.anchor, c.window, c.bottomInset, cardHeight), c.expected) << c.name;
}

TEST(StatusPopupPlacementTest, QmlSideMeasuresTheAnchorInTheWindowAndSkipsAnchorsWithoutABox) {
    // Declared from the window inwards, so the items are destroyed child first; a parent destroyed
    // earlier would delete its children, which live on the stack here.
    QQuickWindow window;
    window.resize(800, 600);
    QQuickItem footer(window.contentItem());
    footer.setPosition({0, 540});
    footer.setSize({300, 60});
    QQuickItem row(&footer);
    row.setPosition({8, 8});
    row.setSize({284, 44});

    const StatusPopupPlacement placement;
    // The row's top in the window is 540 + 8 = 548, which gives 540 for bottom and 532 for
    // maxHeight. The hint would start at 598 below the row, so it goes above: 548 - 6 - 70 = 472.
    const QVariantMap placed = placement.anchored(&row, 212);
    EXPECT_EQ(placed.value("left").toReal(), 8);
    EXPECT_EQ(placed.value("bottom").toReal(), 540);
    EXPECT_EQ(placed.value("maxHeight").toReal(), 532);
    EXPECT_EQ(placement.hint(&row, 70), QRectF(8, 472, 240, 70));

    // No item, an item in no window and a hidden item all give an empty result rather than a place
    // at the origin.
    EXPECT_TRUE(placement.anchored(nullptr, 212).isEmpty());
    QQuickItem loose;
    EXPECT_TRUE(placement.anchored(&loose, 212).isEmpty());
    row.setVisible(false);
    EXPECT_TRUE(placement.anchored(&row, 212).isEmpty());
    EXPECT_TRUE(placement.hint(&row, 70).isNull());
}

} // namespace
} // namespace ostrel
