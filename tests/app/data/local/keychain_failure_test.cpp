#include "data/local/keychain_secure_store.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Which failed keychain jobs mean "no keychain at all", including the codes
// the keychain modes of the test sessions never produce (no backend, a locked
// keychain).
TEST(KeychainFailureTest, OnlyAMissingBackendOrAnAbsentServiceMeansNoKeychain) {
    using enum SecretServiceReach;
    struct Case {
        QKeychain::Error error;
        SecretServiceReach reach;
        bool noKeychain;
    };
    const Case cases[]{
        {QKeychain::NoBackendAvailable, reachable, true},
        {QKeychain::OtherError, noBus, true},
        {QKeychain::OtherError, notOnBus, true},
        {QKeychain::OtherError, reachable, false},
        {QKeychain::CouldNotDeleteEntry, notOnBus, true},
        // Locked or refused: a keychain is there, whatever the bus says.
        {QKeychain::AccessDenied, noBus, false},
        {QKeychain::AccessDeniedByUser, notOnBus, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeychainSecureStore::meansNoKeychain(c.error, c.reach), c.noKeychain)
            << int(c.error) << " / " << int(c.reach);
}

} // namespace
} // namespace ostrel
