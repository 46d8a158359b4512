#pragma once

#include <QString>
#include <QStringList>

namespace ostrel {

// Where the OpenPGP library may be, in the order it is tried.
class PgpLibraryLocator {
public:
    static constexpr const char *kFileName = "libostrel_pgp.so";

    // In a test run nothing is searched unless VEXAL_TEST_PGP is "1".
    static bool searchAllowed();

    // The bare name (the dynamic loader's search path), then existing files:
    // the install tree's private folder relative to the executable (e.g.
    // <exe dir>/../lib/<arch>/ostrel/), the build tree of the library, the working directory
    // and its parent.
    static QStringList candidates();
};

} // namespace ostrel
