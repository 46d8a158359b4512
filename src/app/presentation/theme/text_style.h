#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel {

// One OpenType feature setting, such as {"tnum", 1} for tabular figures.
struct FontFeature {
    QString tag;
    int value = 1;

    bool operator==(const FontFeature &) const = default;
};

// A text style as the views ask for it. `height` is the line height as a
// multiple of `size`; an absent colour inherits the surrounding one, an absent
// letter spacing keeps the font's own.
struct TextStyle {
    QString family;
    QStringList fallbacks;
    double size = 14;
    int weight = 400;
    double height = 1.0;
    std::optional<double> letterSpacing;
    std::optional<QColor> color;
    bool italic = false;
    QList<FontFeature> features;

    bool tabular() const { return features.contains(FontFeature{QStringLiteral("tnum"), 1}); }
    double lineHeightPixels() const { return size * height; }

    // The font to draw with: the family followed by its fallbacks, the size in
    // pixels, the weight and the spacing. The features stay in the style:
    // QFont of Qt 6.4 cannot switch OpenType features, and the mono families
    // draw tabular figures by design.
    QFont font() const;

    bool operator==(const TextStyle &) const = default;
};

} // namespace ostrel
