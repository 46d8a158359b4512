#pragma once

#include <QString>

#include <optional>

namespace vexal {

// Colours text for a terminal with xterm 256-colour escape codes.
class AnsiPen {
public:
    explicit AnsiPen(int foreground, std::optional<int> background = std::nullopt);

    int foreground() const noexcept { return foreground_; }
    std::optional<int> background() const noexcept { return background_; }

    // The escape codes once, the text, then the reset code.
    QString write(QStringView text) const;

private:
    int foreground_;
    std::optional<int> background_;
    QString escape_; // the codes, formed once
};

} // namespace vexal
