#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <stdexcept>

namespace ostrel {

// A read, write or delete in the secure store did not succeed: the store is
// missing (SecureStoreUnavailable), locked, refused the request or did not
// answer in time.
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No secure store answers at all (no keychain service, no session bus), as
// opposed to one that is there but locked, refusing or slow. Retrying does not
// help; the user can still sign in for this run without storing anything.
class SecureStoreUnavailable : public SecureStoreError {
public:
    using SecureStoreError::SecureStoreError;
};

// The operating system's secure key-value store (the keychain): small secrets
// and preferences kept for the local user, never in a plain file.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    // The value stored under the key, or none when there is no entry.
    // Throws SecureStoreError.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    // Creates or replaces the entry. Throws SecureStoreError.
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Deletes the entry; deleting a missing entry succeeds. Throws SecureStoreError.
    virtual QCoro::Task<> remove(QString key) = 0;
};

} // namespace ostrel
