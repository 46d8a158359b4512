#pragma once

#include <QString>

#include <variant>

namespace ostrel::cli {

// Why the password could not be read; never contains the password.
struct PasswordFileError {
    QString message;
};

// The first line of the file, without its line break, is the password.
// An empty first line is refused.
std::variant<QString, PasswordFileError> readPasswordFile(const QString &path);

} // namespace ostrel::cli
