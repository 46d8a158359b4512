/*
 * Pins the name and folder of the database file, both for a given storage path, whose hash goes
 * into the name, and for the default used when there is none.
 */
#include "vexal/database/database_location.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace vexal;

namespace {

TEST(DatabaseLocation, NamesTheFileAfterAStableHashOfTheStoragePath) {
    // FNV-1a 64 in base 36: the value must never change, or existing stores are lost.
    EXPECT_EQ(DatabaseLocation::storagePathHash(u"/home/alice/.local/share/Ostrel"), "1yt05obxokyuy");
    EXPECT_EQ(DatabaseLocation::fileName(QStringLiteral("/home/alice/.local/share/Ostrel")), "vexal_1yt05obxokyuy.db");
    EXPECT_EQ(DatabaseLocation::filePath(QStringLiteral("/home/alice/.local/share/Ostrel")),
              "/home/alice/.local/share/Ostrel/vexal_1yt05obxokyuy.db");

    // A trailing slash, a capital or an accented letter makes a different path: the text is hashed
    // as given, without normalising.
    const QStringList paths{"/data/a", "/data/b", "/data/a/", "/Data/a", QString::fromUtf8("/data/é")};
    QSet<QString> hashes;
    for (const QString &path : paths)
        hashes.insert(DatabaseLocation::storagePathHash(path));
    // The set drops equal hashes, so matching sizes mean that no two paths collided.
    EXPECT_EQ(hashes.size(), paths.size());
}

TEST(DatabaseLocation, WithoutAStoragePathUsesVexalDbInTheDocumentsFolder) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_FALSE(documents.isEmpty());
    EXPECT_EQ(DatabaseLocation::directory(QString()), QDir(documents).filePath("vexal"));
    // With no path there is nothing to hash, so the name is fixed.
    EXPECT_EQ(DatabaseLocation::fileName(QString()), "vexal.db");
}

} // namespace
