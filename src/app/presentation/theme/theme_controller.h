/*
 * Gives QML the colours to draw with and animates the change between the two palettes. setDark
 * records the new mode, takes the colours now shown as the start and the other palette as the
 * goal, and starts the animation. Each step blends the two and passes the result to _show, which
 * stores it in colors_ and emits colorsChanged. The colour getters read colors_, so that one
 * signal makes every colour binding fetch its value again.
 */
#pragma once

#include "presentation/theme/fynor_colors.h"
#include "presentation/theme/fynor_theme.h"

#include <QFont>
#include <QObject>
#include <QVariantAnimation>

namespace ostrel {

// The theme as the views see it (the QML singleton "Theme"): the current
// palette, one colour property per entry, and the fonts. Flipping `dark`
// blends every colour from what is shown now to the other palette over 200 ms.
class ThemeController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(QList<QColor> spectrum READ spectrum NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral0 READ neutral0 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral1 READ neutral1 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral2 READ neutral2 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral3 READ neutral3 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral4 READ neutral4 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral5 READ neutral5 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral6 READ neutral6 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral7 READ neutral7 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral8 READ neutral8 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral9 READ neutral9 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral10 READ neutral10 NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutral11 READ neutral11 NOTIFY colorsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY colorsChanged)
    Q_PROPERTY(QColor gradientStart READ gradientStart NOTIFY colorsChanged)
    Q_PROPERTY(QColor gradientMiddle READ gradientMiddle NOTIFY colorsChanged)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd NOTIFY colorsChanged)
    Q_PROPERTY(QColor appBackground READ appBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor paneBackground READ paneBackground NOTIFY colorsChanged)
    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY colorsChanged)
    Q_PROPERTY(QColor selfAccent READ selfAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor accentDeep READ accentDeep NOTIFY colorsChanged)
    Q_PROPERTY(QColor secondaryAccent READ secondaryAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor tealAccent READ tealAccent NOTIFY colorsChanged)
    Q_PROPERTY(QColor hairline READ hairline NOTIFY colorsChanged)
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor selectionBar READ selectionBar NOTIFY colorsChanged)
    Q_PROPERTY(QColor shadowTint READ shadowTint NOTIFY colorsChanged)
    Q_PROPERTY(QColor danger READ danger NOTIFY colorsChanged)
    Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
    Q_PROPERTY(QColor ownBubble READ ownBubble NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY colorsChanged)
    Q_PROPERTY(QColor inputBorder READ inputBorder NOTIFY colorsChanged)
    Q_PROPERTY(QColor neutralAlt READ neutralAlt NOTIFY colorsChanged)

public:
    static constexpr int kSwitchDurationMs = 200;

    // Starts in dark mode with the dark palette already in place, so nothing is animated until the
    // first real flip.
    explicit ThemeController(QObject *parent = nullptr);

    bool dark() const { return dark_; }
    // Setting the current mode again does nothing, so a running switch is not restarted. Otherwise
    // darkChanged is emitted before the first blended step, which means that dark() already names
    // the goal while colors() still returns the old colours.
    void setDark(bool dark);

    // What is drawn at this moment (between the two palettes while switching).
    const FynorColors &colors() const { return colors_; }

    // Sans ("Inter", then "system-ui", "sans-serif") and mono ("JetBrains
    // Mono", then "Menlo", "Consolas", "Courier New", "monospace") at a pixel
    // size. Tabular figures cannot be switched on through QFont in this Qt;
    // the mono families draw them by design.
    Q_INVOKABLE QFont sans(qreal size, int weight = 400, qreal letterSpacing = 0) const;
    // A letter spacing of 0 stands for "not given" and keeps the font's own spacing; the same
    // holds for sans().
    Q_INVOKABLE QFont mono(qreal size, int weight = 400, qreal letterSpacing = 0) const;
    // The line height in pixels for a sans text of `size`; a negative height
    // takes the default rule (20/14 above size 12, 16/12 at 12 and below).
    Q_INVOKABLE qreal sansLineHeight(qreal size, qreal height = -1) const;

    // These getters back the properties above and return the colour shown at the moment, which
    // during a switch belongs to neither palette. A new palette colour needs both a property line
    // and a getter here before QML can see it.
    QColor neutral0() const { return colors_.neutral0; }
    QColor neutral1() const { return colors_.neutral1; }
    QColor neutral2() const { return colors_.neutral2; }
    QColor neutral3() const { return colors_.neutral3; }
    QColor neutral4() const { return colors_.neutral4; }
    QColor neutral5() const { return colors_.neutral5; }
    QColor neutral6() const { return colors_.neutral6; }
    QColor neutral7() const { return colors_.neutral7; }
    QColor neutral8() const { return colors_.neutral8; }
    QColor neutral9() const { return colors_.neutral9; }
    QColor neutral10() const { return colors_.neutral10; }
    QColor neutral11() const { return colors_.neutral11; }
    QColor accent() const { return colors_.accent; }
    QColor gradientStart() const { return colors_.gradientStart; }
    QColor gradientMiddle() const { return colors_.gradientMiddle; }
    QColor gradientEnd() const { return colors_.gradientEnd; }
    QColor appBackground() const { return colors_.appBackground; }
    QColor surface() const { return colors_.surface; }
    QColor paneBackground() const { return colors_.paneBackground; }
    QColor textPrimary() const { return colors_.textPrimary; }
    QColor textSecondary() const { return colors_.textSecondary; }
    QColor textMuted() const { return colors_.textMuted; }
    QColor selfAccent() const { return colors_.selfAccent; }
    QColor accentDeep() const { return colors_.accentDeep; }
    QColor secondaryAccent() const { return colors_.secondaryAccent; }
    QColor tealAccent() const { return colors_.tealAccent; }
    QColor hairline() const { return colors_.hairline; }
    QColor hoverFill() const { return colors_.hoverFill; }
    QColor selectedFill() const { return colors_.selectedFill; }
    QColor selectionBar() const { return colors_.selectionBar; }
    QColor shadowTint() const { return colors_.shadowTint; }
    QColor danger() const { return colors_.danger; }
    QColor success() const { return colors_.success; }
    QColor ownBubble() const { return colors_.ownBubble; }
    QColor inputFill() const { return colors_.inputFill; }
    QColor inputBorder() const { return colors_.inputBorder; }
    QColor neutralAlt() const { return colors_.neutralAlt; }
    // QList shares its data implicitly, so returning it by value is cheap. The list keeps four
    // colours throughout a blend, because both palettes have four.
    QList<QColor> spectrum() const { return colors_.spectrum; }

Q_SIGNALS:
    // Emitted once for each real flip, not once per animation step.
    void darkChanged();
    // Shared by all colour properties and emitted for each step that changes the palette, so a
    // handler can run many times within one switch and should stay light.
    void colorsChanged();

private:
    // The one place that changes colors_ after construction. It compares first, so a step that
    // yields the same 8-bit colours, such as the one at t = 0, does not wake the bindings.
    void _show(const FynorColors &colors);

    // The mode being aimed for, not the one fully shown. Its initial value must match the palette
    // chosen in the constructor; if this were false while dark colours were shown, setDark(false)
    // would return early and leave them in place.
    bool dark_ = true;
    // Must stay declared before from_ and to_: members are initialised in declaration order, and
    // the constructor builds both themes from this palette.
    FynorColors colors_;
    // A snapshot of the shown colours taken at each flip. Flipping back halfway through a switch
    // therefore starts from the half-blended colours and causes no jump.
    FynorTheme from_;
    // Kept whole for the end of the switch, when this exact palette is shown in place of the last
    // blend.
    FynorTheme to_;
    // Runs from 0 to 1 at an even pace. After 50 of the 200 ms t is 0.25, so the red of neutral0
    // on the way from dark to light is 7 + (255 - 7) * 0.25 = 69. Although it has this object as
    // its parent, it is destroyed as a member first and leaves the parent's child list then, so it
    // is not deleted twice.
    QVariantAnimation switch_;
};

} // namespace ostrel
