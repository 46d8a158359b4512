#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>

#include <array>

namespace ostrel {

// The palette every view draws with: 37 named colours and the four-colour
// spectrum, in this order. There are exactly two palettes, light() and dark().
struct FynorColors {
    QColor neutral0;
    QColor neutral1;
    QColor neutral2;
    QColor neutral3;
    QColor neutral4;
    QColor neutral5;
    QColor neutral6;
    QColor neutral7;
    QColor neutral8;
    QColor neutral9;
    QColor neutral10;
    QColor neutral11;
    QColor accent;
    QColor gradientStart;
    QColor gradientMiddle;
    QColor gradientEnd;
    QColor appBackground;
    QColor surface;
    QColor paneBackground;
    QColor textPrimary;
    QColor textSecondary;
    QColor textMuted;
    QColor selfAccent;
    QColor accentDeep;
    QColor secondaryAccent;
    QColor tealAccent;
    QColor hairline;
    QColor hoverFill;
    QColor selectedFill;
    QColor selectionBar;
    QColor shadowTint;
    QColor danger;
    QColor success;
    QColor ownBubble;
    QColor inputFill;
    QColor inputBorder;
    QColor neutralAlt;
    QList<QColor> spectrum;

    static const FynorColors &light();
    static const FynorColors &dark();

    // The brand gradient: top-left to bottom-right of the filled box through
    // gradientStart, gradientMiddle and gradientEnd at 0, 0.5 and 1 (object
    // coordinates, so it stretches to whatever it fills).
    QLinearGradient gradient() const;

    bool operator==(const FynorColors &) const = default;
};

// The 37 single colours by name, in palette order: what interpolation walks
// and what the QML theme publishes.
struct FynorColorEntry {
    const char *name;
    QColor FynorColors::*member;
};
extern const std::array<FynorColorEntry, 37> kFynorColorEntries;

} // namespace ostrel
