#pragma once

#include <QString>

#include <stdexcept>

namespace ostrel {

// A recording that could not be started or finished, with the reason.
class RecorderError : public std::runtime_error {
public:
    explicit RecorderError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

    const QString &text() const noexcept { return text_; }

private:
    QString text_;
};

} // namespace ostrel
