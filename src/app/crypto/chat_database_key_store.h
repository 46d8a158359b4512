#pragma once

#include "crypto/openpgp_key_store.h"

namespace ostrel {

class ChatDatabase;

// The OpenPGP service's keys in the account's chat store. The database must
// outlive this object (it is created before the service and torn down after).
class ChatDatabaseKeyStore : public OpenPgpKeyStore {
public:
    explicit ChatDatabaseKeyStore(ChatDatabase &database) : database_(database) {}

    QCoro::Task<std::optional<MyKey>> getMyKey(QString jid) override;
    QCoro::Task<> saveMyKey(MyKey key) override;
    QCoro::Task<QList<PeerKey>> getAllPeerKeys() override;

private:
    ChatDatabase &database_;
};

} // namespace ostrel
