#include "vexal/log/ansi_pen.h"

#include <algorithm>

namespace vexal {
namespace {
int clampColour(int colour) { return std::clamp(colour, 0, 255); }
} // namespace

AnsiPen::AnsiPen(int foreground, std::optional<int> background)
    : foreground_(clampColour(foreground)),
      background_(background ? std::optional<int>(clampColour(*background)) : std::nullopt) {}

QString AnsiPen::write(const QString &text) const {
    QString out = QStringLiteral("\x1b[38;5;%1m").arg(foreground_);
    if (background_)
        out += QStringLiteral("\x1b[48;5;%1m").arg(*background_);
    return out + text + QStringLiteral("\x1b[0m");
}

} // namespace vexal
