/*
 * Fills a TextStyle from a fixed font family and the caller's options. The sans factory works out
 * a line height when none is given, while the mono factory fixes it.
 */
#include "presentation/theme/fynor_type.h"

namespace ostrel {

namespace {

// Must equal the pair that TextStyle::tabular() searches for, tag and value alike, or that check
// returns false for these styles.
const FontFeature kTabularFigures{QStringLiteral("tnum"), 1};

} // namespace

double FynorType::defaultSansHeight(double size) {
    // Size 12 gives a 16 pixel line and 14 gives 20; the ratio jumps just above 12.
    return size > 12 ? 20.0 / 14.0 : 16.0 / 12.0;
}

TextStyle FynorType::sansStyle(const SansOptions &options) {
    TextStyle style;
    style.family = kSansFamily;
    style.fallbacks = kSansFallbacks;
    style.size = options.size;
    style.weight = options.weight;
    style.height = options.height.value_or(defaultSansHeight(options.size));
    style.letterSpacing = options.letterSpacing;
    style.color = options.color;
    if (options.tabular)
        style.features.append(kTabularFigures);
    return style;
}

TextStyle FynorType::monoStyle(std::optional<QColor> color, double size, const MonoOptions &options) {
    TextStyle style;
    style.family = kMonoFamily;
    style.fallbacks = kMonoFallbacks;
    style.size = size;
    style.weight = options.weight;
    style.height = 1.2;
    style.letterSpacing = options.letterSpacing;
    style.color = std::move(color);
    style.features.append(kTabularFigures);
    return style;
}

} // namespace ostrel
