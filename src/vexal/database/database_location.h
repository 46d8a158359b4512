#pragma once

#include <QString>
#include <QStringView>

namespace vexal {

// Where the stream-management store of a storage path lives.
class DatabaseLocation {
public:
    // The storage path when given; else "vexal" in the documents folder, the
    // application data folder, the temporary folder or the working folder,
    // the first that can be determined.
    static QString directory(const QString &storagePath);
    // "vexal_" + storagePathHash + ".db", or "vexal.db" without a storage path.
    static QString fileName(const QString &storagePath);
    static QString filePath(const QString &storagePath);

    // FNV-1a 64 of the UTF-8 text in base 36: the same in every run.
    static QString storagePathHash(QStringView storagePath);
};

} // namespace vexal
