/*
 * Derives the values for the standard controls from one palette. fynorTheme is the entry point,
 * and the helpers above it each fill one group from the same palette without keeping any state, so
 * equal input gives an equal theme. Sizes, weights and corner radii are fixed here, while colours
 * come from the palette apart from a few uses of black, white and transparent. The caller must
 * pass a palette and a darkMode that belong together, since neither is checked against the other.
 */
#include "presentation/theme/fynor_theme_data.h"

#include "presentation/theme/fynor_type.h"

namespace ostrel {

namespace {

// Works on its own copy and replaces the alpha instead of multiplying it, so 0.2 means 20 percent
// opaque whatever alpha the colour had before.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

ColorScheme _colorScheme(const FynorColors &c, bool darkMode) {
    ColorScheme s;
    s.dark = darkMode;
    s.primary = c.accent;
    // neutral0 is white in the light palette and near black in the dark one, so content drawn on
    // the accent changes along with the accent's own brightness.
    s.onPrimary = c.neutral0;
    s.secondary = c.secondaryAccent;
    s.onSecondary = c.neutral0;
    s.error = c.danger;
    s.onError = c.neutral0;
    s.surface = c.surface;
    s.onSurface = c.textPrimary;
    s.primaryContainer = c.selectedFill;
    s.onPrimaryContainer = c.textPrimary;
    s.secondaryContainer = c.hoverFill;
    s.onSecondaryContainer = c.textPrimary;
    s.tertiary = c.success;
    s.onTertiary = c.neutral0;
    s.tertiaryContainer = c.ownBubble;
    s.onTertiaryContainer = c.textPrimary;
    s.errorContainer = withAlpha(c.danger, 0.2);
    s.onErrorContainer = c.textPrimary;
    s.surfaceContainerLowest = c.neutral0;
    s.surfaceContainerLow = c.neutral3;
    s.surfaceContainer = c.paneBackground;
    // This level and the highest one share neutral5, so they cannot be told apart by colour.
    s.surfaceContainerHigh = c.neutral5;
    s.surfaceContainerHighest = c.neutral5;
    s.onSurfaceVariant = c.textSecondary;
    s.outline = c.textMuted;
    s.outlineVariant = c.hairline;
    // Apart from the dark flag, this is the one value that depends on darkMode: 45 percent black
    // when dark, 20 percent otherwise.
    s.shadow = withAlpha(Qt::black, darkMode ? 0.45 : 0.2);
    s.scrim = withAlpha(Qt::black, 0.5);
    s.inverseSurface = c.neutral5;
    s.onInverseSurface = c.textPrimary;
    s.inversePrimary = c.gradientStart;
    s.surfaceTint = Qt::transparent;
    return s;
}

TextStyle sans(double size, int weight, const QColor &color) {
    // Leaves the height out, so sansStyle picks it from the size: 14 gets a 20 pixel line and 12
    // gets a 16 pixel line.
    return FynorType::sansStyle({.color = color, .size = size, .weight = weight});
}

TextTheme _textTheme(const FynorColors &c) {
    TextTheme t;
    t.headlineMedium = sans(24, 600, c.textPrimary);
    t.titleLarge = sans(18, 500, c.textPrimary);
    t.titleMedium = sans(15, 600, c.textPrimary);
    t.titleSmall = sans(14, 600, c.textPrimary);
    t.bodyLarge = sans(14, 400, c.textPrimary);
    t.bodyMedium = sans(14, 400, c.textPrimary);
    t.bodySmall = sans(12, 400, c.textSecondary);
    t.labelLarge = sans(14, 600, c.textPrimary);
    t.labelMedium = sans(13, 500, c.textPrimary);
    // Built directly because it needs a height of 1.0. The default for size 11 would be 16/12, a
    // line of about 14.7 pixels instead of 11.
    t.labelSmall = FynorType::sansStyle({.color = c.textMuted, .height = 1.0, .size = 11});
    return t;
}

InputTheme _inputTheme(const FynorColors &c) {
    InputTheme i;
    i.filled = true;
    i.fillColor = c.inputFill;
    i.labelStyle = sans(12, 400, c.textSecondary);
    i.hintStyle = sans(14, 400, c.textMuted);
    i.prefixIconColor = c.textSecondary;
    i.suffixIconColor = c.textSecondary;
    i.enabledBorder = {.radius = 9, .color = c.inputBorder};
    i.focusedBorder = {.radius = 9, .color = c.accent};
    i.border = {.radius = 9, .color = std::nullopt};
    return i;
}

} // namespace

FynorThemeData fynorTheme(const FynorColors &palette, bool darkMode) {
    const FynorColors &c = palette;
    FynorThemeData d;
    d.useMaterial3 = true;
    d.colorScheme = _colorScheme(c, darkMode);
    d.fontFamily = FynorType::kSansFamily;
    d.windowBackground = c.appBackground;
    // Carries a copy of the whole palette, which replaces the dark default and keeps colours
    // without a role in the scheme, such as tealAccent, within reach.
    d.extension = FynorTheme(c);
    d.divider = {.color = c.hairline, .space = 1, .thickness = 1};
    d.dividerColor = c.hairline;
    d.input = _inputTheme(c);
    d.snackBar = {.background = c.neutral5, .contentStyle = sans(14, 400, c.textPrimary)};
    d.dialog = {.background = c.neutral4,
                .radius = 14,
                .borderColor = c.hairline,
                .titleStyle = sans(15, 600, c.textPrimary),
                .contentStyle = sans(12, 400, c.textSecondary)};
    d.text = _textTheme(c);
    d.listRow = {.selectedColor = c.accent, .iconColor = c.textSecondary, .textColor = c.textPrimary};
    // The two button text styles carry no colour of their own; it is given separately by the
    // foreground entries.
    d.buttons = {.filledBackground = c.accent,
                 .filledForeground = c.neutral0,
                 .filledRadius = 9,
                 .filledText = FynorType::sansStyle({.size = 14, .weight = 600}),
                 .textForeground = c.textSecondary,
                 .textText = FynorType::sansStyle({.size = 14}),
                 .iconForeground = c.textSecondary};
    d.progress = {.color = c.accent, .linearTrackColor = c.hoverFill};
    // The text is white in both modes, unlike neutral0, which turns near black in the dark
    // palette. Height 1.0 keeps the line at 10 pixels.
    d.badge = {.background = c.danger,
               .textColor = Qt::white,
               .textStyle = FynorType::sansStyle({.color = QColor(Qt::white), .height = 1.0, .size = 10, .weight = 700})};
    d.drawerBackground = c.appBackground;
    return d;
}

} // namespace ostrel
