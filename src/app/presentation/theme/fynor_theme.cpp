/*
 * Blends two themes into a new one and changes neither. FynorTheme::lerp passes both palettes to
 * _lerpColors, which mixes the single colours through kFynorColorEntries and the spectrum by
 * index, using lerpColor for each pair.
 */
#include "presentation/theme/fynor_theme.h"

#include <algorithm>

namespace ostrel {

namespace {

// Going from 255 to 0 at t = 0.5 gives 127.5, stored as 127. The clamp matters when t lies outside
// 0..1, where the sum can leave the byte range.
int lerpChannel(int a, int b, double t) {
    return std::clamp(static_cast<int>(a + (b - a) * t), 0, 255);
}

} // namespace

QColor lerpColor(const QColor &a, const QColor &b, double t) {
    const QRgb x = a.rgba();
    const QRgb y = b.rgba();
    return QColor::fromRgba(qRgba(lerpChannel(qRed(x), qRed(y), t), lerpChannel(qGreen(x), qGreen(y), t),
                                  lerpChannel(qBlue(x), qBlue(y), t), lerpChannel(qAlpha(x), qAlpha(y), t)));
}

FynorTheme FynorTheme::lerp(const FynorTheme *other, double t) const {
    if (other == nullptr)
        return *this;
    return FynorTheme(_lerpColors(colors_, other->colors_, t));
}

FynorColors FynorTheme::_lerpColors(const FynorColors &a, const FynorColors &b, double t) {
    FynorColors mixed;
    for (const auto &entry : kFynorColorEntries)
        mixed.*entry.member = lerpColor(a.*entry.member, b.*entry.member, t);
    // The list keeps a's length; both palettes carry four, but a shorter b
    // must not be read past its end.
    mixed.spectrum.reserve(a.spectrum.size());
    for (qsizetype i = 0; i < a.spectrum.size(); ++i)
        mixed.spectrum.append(i < b.spectrum.size() ? lerpColor(a.spectrum[i], b.spectrum[i], t) : a.spectrum[i]);
    return mixed;
}

} // namespace ostrel
