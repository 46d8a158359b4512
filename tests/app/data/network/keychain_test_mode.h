#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace ostrel::testing {

// The keychain tests need a prepared session (scripts/with-keyring), which
// names its mode in OSTREL_TEST_KEYRING. Without it they are skipped, so that
// running them by hand never touches the developer's own keychain.
inline bool keychainModeIs(const char *mode) {
    return qgetenv("OSTREL_TEST_KEYRING") == QByteArray(mode);
}

#define OSTREL_REQUIRE_KEYCHAIN_MODE(mode)                                                                  \
    do {                                                                                                   \
        if (!::ostrel::testing::keychainModeIs(mode))                                                      \
            GTEST_SKIP() << "run through scripts/with-keyring --" mode;                                    \
    } while (false)

} // namespace ostrel::testing
