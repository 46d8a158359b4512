#pragma once

#include "crypto/key_directory.h"
#include "crypto/notification_extension_keys.h"
#include "crypto/openpgp_key_store.h"
#include "crypto/openpgp_service.h"
#include "crypto/pgp_library_locator.h"
#include "crypto/pgp_native.h"
#include "data/local/secure_store.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <stdexcept>

namespace ostrel::testing {

// The OpenPGP library of the build tree, loaded for these tests.
inline PgpNative &realPgpLibrary() {
    static PgpNative native(PgpNative::Search{[] { return true; }, &PgpLibraryLocator::candidates});
    return native;
}

// The chat store's key records in memory. Recovery codes are kept apart, as
// the secure store keeps them; `refuseCodes` makes storing a code fail.
class FakeKeyStore : public OpenPgpKeyStore {
public:
    QCoro::Task<std::optional<MyKey>> getMyKey(QString jid) override {
        const auto found = myKeys.constFind(jid);
        if (found == myKeys.cend())
            co_return std::nullopt;
        MyKey key = *found;
        if (codes.contains(jid))
            key.recoveryCode = codes.value(jid);
        co_return key;
    }

    QCoro::Task<> saveMyKey(MyKey key) override {
        ++saves;
        if (key.recoveryCode) {
            if (refuseCodes)
                throw SecureStoreError("keychain locked");
            codes.insert(key.jid, *key.recoveryCode);
        }
        key.recoveryCode.reset();
        myKeys.insert(key.jid, key);
        co_return;
    }

    QCoro::Task<QList<PeerKey>> getAllPeerKeys() override { co_return peerKeys; }

    QHash<QString, MyKey> myKeys;
    QHash<QString, QString> codes;
    QList<PeerKey> peerKeys;
    bool refuseCodes = false;
    int saves = 0;
};

// The server's PEP nodes of one account, shared by the devices signed in to it.
struct FakeServerAccount {
    std::optional<QString> publicKey;
    std::optional<QString> escrow;
};

// One device's view of the account's PEP nodes. Publishing does what the
// messaging service does: the public key, plus the escrow when the device
// knows the recovery code.
class FakeKeyDirectory : public KeyDirectory {
public:
    FakeKeyDirectory(FakeServerAccount &account, OpenPgpService &service) : account_(account), service_(service) {}

    QCoro::Task<std::optional<QString>> fetchOwnPublicBundle() override {
        ++fetches;
        if (failFetches)
            throw std::runtime_error("connection lost");
        co_return account_.publicKey;
    }

    QCoro::Task<std::optional<QString>> fetchOwnSecretBundle() override {
        ++fetches;
        if (failFetches)
            throw std::runtime_error("connection lost");
        co_return account_.escrow;
    }

    QCoro::Task<bool> publishOwnKey() override {
        ++publications;
        if (!service_.isReady())
            co_return false;
        if (service_.publicKey() && !service_.publicKey()->isEmpty())
            account_.publicKey = service_.publicKey();
        if (!service_.recoveryCode().value_or(QString()).isEmpty())
            account_.escrow = co_await service_.escrowBlob();
        co_return true;
    }

    int fetches = 0;
    int publications = 0;
    bool failFetches = false;

private:
    FakeServerAccount &account_;
    OpenPgpService &service_;
};

class FakeNotificationKeys : public NotificationExtensionKeys {
public:
    void storeNseKeys(const QString &password, const QString &secret) override { stored.append({password, secret}); }

    QList<QPair<QString, QString>> stored;
};

} // namespace ostrel::testing
