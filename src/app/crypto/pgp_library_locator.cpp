/*
 * Decides whether the OpenPGP library may be searched for and builds the ordered list of paths to
 * try, leaving out directories that do not hold the file.
 */
#include "crypto/pgp_library_locator.h"

#include "vexal/native/test_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ostrel {

bool PgpLibraryLocator::searchAllowed() {
    return !vexal::TestRun::isMarked() || qgetenv("VEXAL_TEST_PGP") == "1";
}

QStringList PgpLibraryLocator::candidates() {
    const QString name = QString::fromLatin1(kFileName);
    // The bare name goes in without a file check because the dynamic loader resolves it, so the
    // list is never empty.
    QStringList found{name};
    QStringList directories;
    // The install tree: the client's private library folder, relative to the executable.
    if (QCoreApplication::instance() != nullptr)
        directories << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(OSTREL_PRIVATE_LIBDIR));
#ifdef OSTREL_PGP_BUILD_DIR
    directories << QStringLiteral(OSTREL_PGP_BUILD_DIR);
#endif
    // Listed last, so a loadable copy from the install or build tree wins over one here.
    directories << QDir::currentPath() << QDir(QDir::currentPath()).filePath(QStringLiteral(".."));
    for (const auto &directory : directories) {
        const QFileInfo file(QDir(directory).filePath(name));
        if (file.isFile())
            found << file.absoluteFilePath();
    }
    return found;
}

} // namespace ostrel
