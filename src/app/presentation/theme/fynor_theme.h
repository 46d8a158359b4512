#pragma once

#include "presentation/theme/fynor_colors.h"

namespace ostrel {

// The palette carried inside a theme; themes are blended through lerp while
// the app switches between light and dark.
class FynorTheme {
public:
    explicit FynorTheme(FynorColors colors) : colors_(std::move(colors)) {}

    const FynorColors &colors() const { return colors_; }

    // The theme between this one (t = 0) and `other` (t = 1); without an
    // other theme, this one unchanged.
    FynorTheme lerp(const FynorTheme *other, double t) const;

    bool operator==(const FynorTheme &) const = default;

private:
    static FynorColors _lerpColors(const FynorColors &a, const FynorColors &b, double t);

    FynorColors colors_;
};

// Linear interpolation of two colours, channel by channel on 8-bit ARGB, each
// channel a + (b - a) * t truncated towards zero and kept within 0..255.
QColor lerpColor(const QColor &a, const QColor &b, double t);

} // namespace ostrel
