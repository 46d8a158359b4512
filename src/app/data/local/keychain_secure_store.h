#pragma once

#include "data/local/secure_store.h"

#include <QString>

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
class KeychainSecureStore : public SecureStore {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{std::chrono::seconds(5)};

    // `service` groups the entries in the keychain; the app uses "Ostrel".
    explicit KeychainSecureStore(QString service = QStringLiteral("Ostrel"),
                                 std::chrono::milliseconds timeLimit = defaultTimeLimit);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
    std::chrono::milliseconds timeLimit_;
};

} // namespace ostrel
