/*
 * Forwards each key-store call to the account's ChatDatabase and awaits its result; nothing is
 * cached or changed on the way, and an exception from the database reaches the awaiting caller.
 */
#include "crypto/chat_database_key_store.h"

#include "data/local/chat_database.h"

namespace ostrel {

QCoro::Task<std::optional<MyKey>> ChatDatabaseKeyStore::getMyKey(QString jid) {
    auto awaited = database_.getMyKey(std::move(jid));
    co_return co_await std::move(awaited);
}

QCoro::Task<> ChatDatabaseKeyStore::saveMyKey(MyKey key) {
    auto awaited = database_.saveMyKey(std::move(key));
    co_await std::move(awaited);
}

QCoro::Task<QList<PeerKey>> ChatDatabaseKeyStore::getAllPeerKeys() { co_return co_await database_.getAllPeerKeys(); }

} // namespace ostrel
