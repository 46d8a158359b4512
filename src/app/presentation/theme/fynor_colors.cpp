/*
 * Holds the values of the light and dark palettes and a table that pairs each single colour's name
 * with a pointer to its field. Each palette is built on the first call and then shared by
 * reference for the rest of the program. The table lets other code, such as the blending in
 * FynorTheme, visit the colours in a loop. A new colour therefore needs a field, a value in both
 * palettes and a table row, with the array size raised to match; the spectrum is a list and stays
 * outside the table.
 */
#include "presentation/theme/fynor_colors.h"

namespace ostrel {

namespace {

// Reads the value as 0xAARRGGBB and keeps the alpha byte. Constructing a QColor straight from a
// QRgb would ignore that byte and make the colour opaque: 0x2E000000 has to stay black at 46/255,
// about 18 percent.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

} // namespace

const FynorColors &FynorColors::light() {
    // Designated initializers must follow the order in which the fields are declared. A field left
    // out still compiles but holds an invalid QColor, so compare this list with the struct after
    // adding one.
    static const FynorColors palette{
        .neutral0 = argb(0xFFFFFFFF),
        .neutral1 = argb(0xFFF4F8FC),
        .neutral2 = argb(0xFFE8F0F8),
        .neutral3 = argb(0xFFEEF4FA),
        .neutral4 = argb(0xFFFFFFFF),
        .neutral5 = argb(0xFFDFE9F3),
        .neutral6 = argb(0xFFD3E0ED),
        .neutral7 = argb(0xFFB6C8DA),
        .neutral8 = argb(0xFF73879E),
        .neutral9 = argb(0xFF54687F),
        .neutral10 = argb(0xFF15202E),
        .neutral11 = argb(0xFF0C141F),
        .accent = argb(0xFF1E74D8),
        .gradientStart = argb(0xFF12B0D0),
        .gradientMiddle = argb(0xFF1E90D8),
        .gradientEnd = argb(0xFF2E7CE0),
        .appBackground = argb(0xFFEEF4FA),
        .surface = argb(0xFFFFFFFF),
        .paneBackground = argb(0xFFFFFFFF),
        .textPrimary = argb(0xFF15202E),
        .textSecondary = argb(0xFF54687F),
        .textMuted = argb(0xFF5A6E85),
        .selfAccent = argb(0xFF1E74D8),
        .accentDeep = argb(0xFF126A9E),
        .secondaryAccent = argb(0xFF2E6BF0),
        .tealAccent = argb(0xFF0F8C82),
        .hairline = argb(0x2E000000),
        .hoverFill = argb(0xFFDFE9F3),
        .selectedFill = argb(0xFFBFD3F1),
        .selectionBar = argb(0xFF1E74D8),
        .shadowTint = argb(0x08000000),
        .danger = argb(0xFFE5484D),
        .success = argb(0xFF2FBF8A),
        .ownBubble = argb(0x0F1E74D8),
        .inputFill = argb(0xFFFFFFFF),
        .inputBorder = argb(0x2E000000),
        .neutralAlt = argb(0xFFB6C8DA),
        .spectrum = {argb(0xFF0F8C82), argb(0xFF2E6BF0), argb(0xFF126A9E), argb(0xFF0F8C82)},
    };
    return palette;
}

const FynorColors &FynorColors::dark() {
    // The neutral scale runs the other way from light(): neutral0 is near black and neutral11 near
    // white, so code that picks a neutral by number keeps its contrast in both palettes. The
    // hairline is translucent white here instead of translucent black, which makes it lighten what
    // lies beneath. Danger and success have the same values as in light(), so a blend between the
    // palettes leaves them still.
    static const FynorColors palette{
        .neutral0 = argb(0xFF070B14),
        .neutral1 = argb(0xFF0A101C),
        .neutral2 = argb(0xFF0B1220),
        .neutral3 = argb(0xFF0E1626),
        .neutral4 = argb(0xFF101828),
        .neutral5 = argb(0xFF16202F),
        .neutral6 = argb(0xFF1C2939),
        .neutral7 = argb(0xFF2C3A4F),
        .neutral8 = argb(0xFF56677E),
        .neutral9 = argb(0xFF8CA0B8),
        .neutral10 = argb(0xFFE3EAF2),
        .neutral11 = argb(0xFFF2F6FB),
        .accent = argb(0xFF4FB6E8),
        .gradientStart = argb(0xFF38D3E0),
        .gradientMiddle = argb(0xFF4FB6E8),
        .gradientEnd = argb(0xFF4F8DE8),
        .appBackground = argb(0xFF0B1220),
        .surface = argb(0xFF101828),
        .paneBackground = argb(0xFF101828),
        .textPrimary = argb(0xFFE3EAF2),
        .textSecondary = argb(0xFF8CA0B8),
        .textMuted = argb(0xFF8494A8),
        .selfAccent = argb(0xFF9FCCF0),
        .accentDeep = argb(0xFF4FB6E8),
        .secondaryAccent = argb(0xFF6FA8FF),
        .tealAccent = argb(0xFF3FDBD0),
        .hairline = argb(0x29FFFFFF),
        .hoverFill = argb(0xFF16202F),
        .selectedFill = argb(0xFF2E4E6B),
        .selectionBar = argb(0xFF4FB6E8),
        .shadowTint = argb(0x24000000),
        .danger = argb(0xFFE5484D),
        .success = argb(0xFF2FBF8A),
        .ownBubble = argb(0x143AC9EC),
        .inputFill = argb(0xFF0B1220),
        .inputBorder = argb(0x29FFFFFF),
        .neutralAlt = argb(0xFF2C3A4F),
        .spectrum = {argb(0xFF2FE0A0), argb(0xFF4FD9C0), argb(0xFF34D399), argb(0xFF22C08A)},
    };
    return palette;
}

QLinearGradient FynorColors::gradient() const {
    QLinearGradient brand(0, 0, 1, 1);
    // The end points (0, 0) and (1, 1) are fractions of the filled box only in this mode. In the
    // default logical mode the whole blend would fit into a one-unit diagonal, and nearly all of
    // the area would show gradientEnd.
    brand.setCoordinateMode(QGradient::ObjectMode);
    // The stops come from this instance, so a palette caught halfway through a blend gives a
    // gradient of blended colours.
    brand.setStops({{0.0, gradientStart}, {0.5, gradientMiddle}, {1.0, gradientEnd}});
    return brand;
}

// The size is fixed at 37. One row too many fails to compile, but one too few leaves a last entry
// with a null name and a null member pointer, which the blending loop would then apply. A field
// without a row is not blended and comes out of the loop as an invalid colour.
const std::array<FynorColorEntry, 37> kFynorColorEntries{{
    FynorColorEntry{"neutral0", &FynorColors::neutral0},
    FynorColorEntry{"neutral1", &FynorColors::neutral1},
    FynorColorEntry{"neutral2", &FynorColors::neutral2},
    FynorColorEntry{"neutral3", &FynorColors::neutral3},
    FynorColorEntry{"neutral4", &FynorColors::neutral4},
    FynorColorEntry{"neutral5", &FynorColors::neutral5},
    FynorColorEntry{"neutral6", &FynorColors::neutral6},
    FynorColorEntry{"neutral7", &FynorColors::neutral7},
    FynorColorEntry{"neutral8", &FynorColors::neutral8},
    FynorColorEntry{"neutral9", &FynorColors::neutral9},
    FynorColorEntry{"neutral10", &FynorColors::neutral10},
    FynorColorEntry{"neutral11", &FynorColors::neutral11},
    FynorColorEntry{"accent", &FynorColors::accent},
    FynorColorEntry{"gradientStart", &FynorColors::gradientStart},
    FynorColorEntry{"gradientMiddle", &FynorColors::gradientMiddle},
    FynorColorEntry{"gradientEnd", &FynorColors::gradientEnd},
    FynorColorEntry{"appBackground", &FynorColors::appBackground},
    FynorColorEntry{"surface", &FynorColors::surface},
    FynorColorEntry{"paneBackground", &FynorColors::paneBackground},
    FynorColorEntry{"textPrimary", &FynorColors::textPrimary},
    FynorColorEntry{"textSecondary", &FynorColors::textSecondary},
    FynorColorEntry{"textMuted", &FynorColors::textMuted},
    FynorColorEntry{"selfAccent", &FynorColors::selfAccent},
    FynorColorEntry{"accentDeep", &FynorColors::accentDeep},
    FynorColorEntry{"secondaryAccent", &FynorColors::secondaryAccent},
    FynorColorEntry{"tealAccent", &FynorColors::tealAccent},
    FynorColorEntry{"hairline", &FynorColors::hairline},
    FynorColorEntry{"hoverFill", &FynorColors::hoverFill},
    FynorColorEntry{"selectedFill", &FynorColors::selectedFill},
    FynorColorEntry{"selectionBar", &FynorColors::selectionBar},
    FynorColorEntry{"shadowTint", &FynorColors::shadowTint},
    FynorColorEntry{"danger", &FynorColors::danger},
    FynorColorEntry{"success", &FynorColors::success},
    FynorColorEntry{"ownBubble", &FynorColors::ownBubble},
    FynorColorEntry{"inputFill", &FynorColors::inputFill},
    FynorColorEntry{"inputBorder", &FynorColors::inputBorder},
    FynorColorEntry{"neutralAlt", &FynorColors::neutralAlt},
}};

} // namespace ostrel
