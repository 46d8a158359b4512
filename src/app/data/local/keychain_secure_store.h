#pragma once

#include "data/local/secret_service_probe.h"
#include "data/local/secure_store.h"

#include <QString>
#include <qt6keychain/keychain.h>

#include <chrono>

namespace ostrel {

// The operating system's keychain through QtKeychain (the Secret Service on
// Linux). Never falls back to a plain-text file.
//
// Every access is bounded by a time limit: a keychain that waits for the
// user (a locked keyring with a display asks for the password and waits
// indefinitely) or a Secret Service that never answers would otherwise stall
// the caller forever. After a time-out the keychain job is left to finish on
// its own; nothing it does afterwards reaches this object or the caller.
//
// When there is no keychain at all (no Secret Service, no session bus) the
// operations throw SecureStoreUnavailable; a keychain that is there but
// locked, refusing or too slow gives a plain SecureStoreError.
class KeychainSecureStore : public SecureStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{std::chrono::seconds(5)};

    // `service` groups the entries in the keychain; the app uses "Ostrel".
    explicit KeychainSecureStore(QString service = QStringLiteral("Ostrel"),
                                 std::chrono::milliseconds timeLimit = defaultTimeLimit);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // Whether a failed job means there is no keychain at all rather than one
    // that refused. QtKeychain says so itself only when it finds no backend;
    // when its Secret Service backend cannot reach a service it reports a
    // generic error, which `reach` (asked of the session bus) then decides.
    static bool meansNoKeychain(QKeychain::Error error, SecretServiceReach reach);
    // Whether meansNoKeychain needs `reach` for this error at all.
    static bool needsBusProbe(QKeychain::Error error);

private:
    QString service_;
    std::chrono::milliseconds timeLimit_;
};

} // namespace ostrel
