#pragma once

#include "data/local/secure_store.h"
#include "data/network/credential_lookup.h"
#include "data/network/stored_credentials.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ostrel {

// Keeps the account's credentials as one JSON entry of the secure store, one
// for the whole installation. The time limit of each access is the secure
// store's (the keychain store allows 5 s).
class CredentialStore {
public:
    using LineSink = std::function<void(const QString &line)>;

    static inline const QString storageKey = QStringLiteral("ostrel_credentials_v2");

    // `store` must outlive this object. Log lines go to standard output
    // unless a sink is given.
    explicit CredentialStore(SecureStore &store, LineSink log = {});

    // The stored credentials; none when there are none, they cannot be read,
    // or they are not in the expected form. Never throws.
    QCoro::Task<std::optional<StoredCredentials>> load();
    // As load(), with the same log lines, but tells why there are none:
    // nothing stored (a malformed entry included), the store failed, or there
    // is no store at all. Never throws.
    QCoro::Task<CredentialLookup> lookup();
    // Throws SecureStoreError when the write fails.
    QCoro::Task<> save(StoredCredentials credentials);
    // Throws SecureStoreError when the deletion fails.
    QCoro::Task<> clear();

    static QString encode(const StoredCredentials &credentials);
    // None unless the text is a JSON object whose "jid", "password" and
    // "host" are all strings.
    static std::optional<StoredCredentials> decode(const QString &text);

private:
    SecureStore &store_;
    LineSink log_;
};

} // namespace ostrel
