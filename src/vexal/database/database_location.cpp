/*
 * Decides where the database file lies and what it is called. A given storage path is used as the
 * folder itself and its hash goes into the file name; without one, the first usable standard
 * folder gets a "vexal" subfolder.
 */
#include "vexal/database/database_location.h"

#include "vexal/log/log.h"

#include <QDir>
#include <QStandardPaths>

namespace vexal {

namespace {

QString inFolder(const QString &base) { return QDir(base).filePath(QStringLiteral("vexal")); }

} // namespace

QString DatabaseLocation::directory(const QString &storagePath) {
    if (!storagePath.isEmpty())
        return storagePath;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        return inFolder(documents);
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!support.isEmpty())
        return inFolder(support);
    Log::current().warning(QStringLiteral("Failed to determine application support directory: "
                                          "no documents or application data folder. Using fallback."));
    const QString temporary = QDir::tempPath();
    if (!temporary.isEmpty())
        return inFolder(temporary);
    return inFolder(QDir::currentPath());
}

QString DatabaseLocation::fileName(const QString &storagePath) {
    if (storagePath.isEmpty())
        return QStringLiteral("vexal.db");
    return QStringLiteral("vexal_") + storagePathHash(storagePath) + QStringLiteral(".db");
}

QString DatabaseLocation::filePath(const QString &storagePath) {
    return QDir(directory(storagePath)).filePath(fileName(storagePath));
}

// This is the 64-bit FNV-1a hash of the UTF-8 text. Changing it would rename the files, and
// existing data would no longer be found. "data" and "data/" give different names.
QString DatabaseLocation::storagePathHash(QStringView storagePath) {
    constexpr quint64 offsetBasis = 14695981039346656037ULL;
    constexpr quint64 prime = 1099511628211ULL;
    quint64 hash = offsetBasis;
    for (const char byte : storagePath.toUtf8()) {
        // Without the cast, a signed char of 0x80 or more would also flip the upper bits.
        hash ^= static_cast<unsigned char>(byte);
        hash *= prime;
    }
    // Base 36 gives at most 13 digits and lowercase letters.
    return QString::number(hash, 36);
}

} // namespace vexal
