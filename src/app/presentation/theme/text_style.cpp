/*
 * Turns a TextStyle into a QFont; line height, colour and features are not carried over, so
 * callers read them from the style.
 */
#include "presentation/theme/text_style.h"

namespace ostrel {

QFont TextStyle::font() const {
    QFont font;
    font.setFamilies(QStringList{family} + fallbacks);
    // QFont takes whole pixels and rejects sizes below 1: 12.5 becomes 13 and 0.3 becomes 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    if (letterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return font;
}

} // namespace ostrel
