/*
 * Reads only the first line of the file and answers with its text, decoded as UTF-8, or with an
 * error that names the path.
 */
#include "cli/password_file.h"

#include <QFile>

namespace ostrel::cli {

std::variant<QString, PasswordFileError> readPasswordFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PasswordFileError{QStringLiteral("cannot read the password file %1: %2").arg(path, file.errorString())};
    QByteArray line = file.readLine();
    if (line.endsWith('\n'))
        line.chop(1);
    // Checked after the line feed, so "abc\r\n" gives "abc"; spaces stay.
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        return PasswordFileError{QStringLiteral("the password file %1 has an empty first line").arg(path)};
    return QString::fromUtf8(line);
}

} // namespace ostrel::cli
