/*
 * Declares plain value records that nest into one aggregate, FynorThemeData, which fynorTheme
 * fills from a palette and a dark flag. Each record compares member by member, so two themes are
 * equal exactly when all their values are, and an added field joins the comparison without further
 * code. The defaults stand until fynorTheme overwrites them, and a QColor that was never set is
 * invalid, not black.
 */
#pragma once

#include "presentation/theme/fynor_theme.h"
#include "presentation/theme/text_style.h"

#include <QColor>
#include <QString>

namespace ostrel {

// Everything the standard controls (inputs, dialogs, buttons, snack bars, list
// rows, badges, dividers, progress bars) take from one palette, as plain
// values. Built by fynorTheme; the QML controls draw from the same entries.

struct ColorScheme {
    // The default agrees with the dark palette that FynorThemeData::extension starts with,
    // although the colours below stay invalid until they are filled.
    bool dark = true;
    // Colours come in pairs: the "on" colour is for text and icons drawn on top of the one it is
    // named after, so change the two together to keep them readable.
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor error, onError;
    QColor surface, onSurface;
    QColor primaryContainer, onPrimaryContainer;
    QColor secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary;
    QColor tertiaryContainer, onTertiaryContainer;
    QColor errorContainer, onErrorContainer;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor onSurfaceVariant;
    QColor outline, outlineVariant;
    QColor shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor surfaceTint;

    bool operator==(const ColorScheme &) const = default;
};

struct DividerTheme {
    QColor color;
    double space = 1;
    double thickness = 1;

    bool operator==(const DividerTheme &) const = default;
};

struct OutlineBorder {
    double radius = 0;
    // Absent is not the same as transparent: a border without a colour also compares unequal to
    // one that holds an invalid colour.
    std::optional<QColor> color; // none: the toolkit's own

    bool operator==(const OutlineBorder &) const = default;
};

struct InputTheme {
    enum class FloatingLabel { Auto, Always, Never };

    bool filled = true;
    QColor fillColor;
    TextStyle labelStyle;
    TextStyle hintStyle;
    QColor prefixIconColor, suffixIconColor;
    // fynorTheme does not write this field or the three flags after it, so the defaults given here
    // are what its themes carry.
    FloatingLabel floatingLabel = FloatingLabel::Auto;
    bool floatingLabelAtStart = true;
    bool dense = false;
    bool collapsed = false;
    // fynorTheme gives all three the same radius of 9, so gaining focus changes the outline's
    // colour and not its shape.
    OutlineBorder enabledBorder, focusedBorder, border;

    bool operator==(const InputTheme &) const = default;
};

struct SnackBarTheme {
    QColor background;
    TextStyle contentStyle;

    bool operator==(const SnackBarTheme &) const = default;
};

struct DialogTheme {
    QColor background;
    double radius = 14;
    QColor borderColor;
    TextStyle titleStyle;
    TextStyle contentStyle;

    bool operator==(const DialogTheme &) const = default;
};

// The text roles; a role without its own colour is drawn in textPrimary.
struct TextTheme {
    TextStyle headlineMedium, titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    bool operator==(const TextTheme &) const = default;
};

struct ListRowTheme {
    QColor selectedColor, iconColor, textColor;

    bool operator==(const ListRowTheme &) const = default;
};

// The prefix names the kind of button: filled, text or icon. That makes textText the text style of
// text buttons and textForeground their colour.
struct ButtonThemes {
    QColor filledBackground, filledForeground;
    double filledRadius = 9;
    TextStyle filledText;
    QColor textForeground;
    TextStyle textText;
    QColor iconForeground;

    bool operator==(const ButtonThemes &) const = default;
};

struct ProgressTheme {
    QColor color, linearTrackColor;

    bool operator==(const ProgressTheme &) const = default;
};

struct BadgeTheme {
    // fynorTheme stores white both here and as the colour inside textStyle, so a change to one has
    // to be made to the other.
    QColor background, textColor;
    TextStyle textStyle;

    bool operator==(const BadgeTheme &) const = default;
};

struct FynorThemeData {
    bool useMaterial3 = true;
    ColorScheme colorScheme;
    QString fontFamily;
    QColor windowBackground;
    // FynorTheme has no default constructor, so this initializer is what allows a FynorThemeData
    // to be created empty and then filled.
    FynorTheme extension{FynorColors::dark()};
    DividerTheme divider;
    // Holds the same hairline colour as divider.color; keep the two equal when changing either.
    QColor dividerColor;
    InputTheme input;
    SnackBarTheme snackBar;
    DialogTheme dialog;
    TextTheme text;
    ListRowTheme listRow;
    ButtonThemes buttons;
    ProgressTheme progress;
    BadgeTheme badge;
    QColor drawerBackground;

    bool operator==(const FynorThemeData &) const = default;
};

// The complete theme for a palette; `darkMode` selects dark brightness (and
// the heavier shadow).
FynorThemeData fynorTheme(const FynorColors &palette, bool darkMode);

} // namespace ostrel
