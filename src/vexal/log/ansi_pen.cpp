/*
 * Builds the colour prefix once in the constructor, so each write only joins prefix, text and
 * reset.
 */
#include "vexal/log/ansi_pen.h"

#include <algorithm>

namespace vexal {
namespace {
// Out-of-range colours are pulled to the nearest end: 300 becomes 255, -5 becomes 0.
int clampColour(int colour) { return std::clamp(colour, 0, 255); }
} // namespace

// escape_ reads foreground_, which must stay declared before it.
AnsiPen::AnsiPen(int foreground, std::optional<int> background)
    : foreground_(clampColour(foreground)),
      background_(background ? std::optional<int>(clampColour(*background)) : std::nullopt),
      escape_(QStringLiteral("\x1b[38;5;%1m").arg(foreground_)) {
    if (background_)
        escape_ += QStringLiteral("\x1b[48;5;%1m").arg(*background_);
}

QString AnsiPen::write(QStringView text) const {
    static const QString reset = QStringLiteral("\x1b[0m");
    QString out;
    out.reserve(escape_.size() + text.size() + reset.size());
    out += escape_;
    out += text;
    out += reset;
    return out;
}

} // namespace vexal
