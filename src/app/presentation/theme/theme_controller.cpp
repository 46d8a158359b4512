#include "presentation/theme/theme_controller.h"

#include "presentation/theme/fynor_type.h"

namespace ostrel {

namespace {

const FynorColors &paletteFor(bool dark) {
    return dark ? FynorColors::dark() : FynorColors::light();
}

// QML passes 0 for "not given": the font keeps its own spacing then.
std::optional<double> spacingOrDefault(qreal letterSpacing) {
    return letterSpacing == 0 ? std::nullopt : std::optional<double>(letterSpacing);
}

} // namespace

ThemeController::ThemeController(QObject *parent)
    : QObject(parent), colors_(paletteFor(true)), from_(colors_), to_(colors_) {
    switch_.setParent(this);
    switch_.setDuration(kSwitchDurationMs);
    switch_.setStartValue(0.0);
    switch_.setEndValue(1.0);
    connect(&switch_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &t) { _show(from_.lerp(&to_, t.toDouble()).colors()); });
    // The last frame may land short of the end; the switch always ends on the
    // target palette itself.
    connect(&switch_, &QVariantAnimation::finished, this, [this] { _show(to_.colors()); });
}

void ThemeController::setDark(bool dark) {
    if (dark == dark_)
        return;
    dark_ = dark;
    // A flip during a switch starts from what is on screen, not from the
    // palette the last switch began with.
    switch_.stop();
    from_ = FynorTheme(colors_);
    to_ = FynorTheme(paletteFor(dark));
    Q_EMIT darkChanged();
    switch_.start();
}

void ThemeController::_show(const FynorColors &colors) {
    if (colors == colors_)
        return;
    colors_ = colors;
    Q_EMIT colorsChanged();
}

QFont ThemeController::sans(qreal size, int weight, qreal letterSpacing) const {
    return FynorType::sansStyle({.letterSpacing = spacingOrDefault(letterSpacing), .size = size, .weight = weight})
        .font();
}

QFont ThemeController::mono(qreal size, int weight, qreal letterSpacing) const {
    return FynorType::monoStyle(std::nullopt, size, {.letterSpacing = spacingOrDefault(letterSpacing), .weight = weight})
        .font();
}

qreal ThemeController::sansLineHeight(qreal size, qreal height) const {
    return size * (height < 0 ? FynorType::defaultSansHeight(size) : height);
}

} // namespace ostrel
