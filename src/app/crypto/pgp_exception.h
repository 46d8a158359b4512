#pragma once

#include <QString>

#include <stdexcept>

namespace ostrel {

// A failure of the OpenPGP library or of talking to it, carrying one text:
// the library's own error, or one of the binding's ("PGP native library not
// available", "OpenPGP: null reply", "OpenPGP: unknown error", ...).
class PgpException : public std::runtime_error {
public:
    explicit PgpException(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}

    const QString &text() const noexcept { return text_; }

private:
    QString text_;
};

} // namespace ostrel
