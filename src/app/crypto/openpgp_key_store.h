#pragma once

#include "data/local/my_key.h"
#include "data/local/peer_key.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace ostrel {

// Where the OpenPGP service keeps the own key pair and finds the cached peer
// keys: the account's chat store (ChatDatabaseKeyStore), or a fake in tests.
class OpenPgpKeyStore {
public:
    virtual ~OpenPgpKeyStore() = default;

    // The own key of bare(jid), its recovery code included when one is kept.
    virtual QCoro::Task<std::optional<MyKey>> getMyKey(QString jid) = 0;
    // Replaces the stored own key; a recovery code goes to the secure store.
    // Throws SecureStoreError when the secure store refuses the code.
    virtual QCoro::Task<> saveMyKey(MyKey key) = 0;
    virtual QCoro::Task<QList<PeerKey>> getAllPeerKeys() = 0;
};

} // namespace ostrel
