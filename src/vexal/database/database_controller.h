#pragma once

#include "vexal/database/sm_state.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>

namespace vexal {

class DatabaseThread;
class Packet;
template <typename T> class Completion;

// The stream-management store: the state of each account and the outgoing
// stanzas the server has not acknowledged, in a SQLite file of the storage
// path, so that a stream can be resumed after a restart. SQLite runs on a
// thread of its own; operations resume on the thread that created the
// controller, which is the only thread that may call them.
class DatabaseController {
public:
    // `storagePath`: the folder for the file; empty for the default folder.
    explicit DatabaseController(QString storagePath = {});
    ~DatabaseController();
    DatabaseController(const DatabaseController &) = delete;
    DatabaseController &operator=(const DatabaseController &) = delete;

    // Opens (creating when needed) the file and its tables. Calls while one
    // runs share its outcome; a call after a failed one tries again. A file
    // that cannot be opened at all on the first attempt is replaced by an
    // in-memory store (nothing persists). Throws DatabaseException.
    QCoro::Task<void> initialize();
    bool isInitialized() const noexcept;
    // The file in use, or ":memory:" for the in-memory store; empty before
    // initialisation.
    const QString &databasePath() const noexcept { return databasePath_; }

    // Every operation below throws DatabaseException, also when the store is
    // not initialised.
    QCoro::Task<std::optional<SMState>> readFromSMBox(QString jid);
    // None for an empty JID.
    QCoro::Task<std::optional<SMState>> getSMStateFromLocal(QString jid);
    // `state`: keys "id", "sequence", "handled", "last_ack". Inserts or replaces the JID's row.
    QCoro::Task<void> writeToSMBox(QString jid, QVariantMap state);
    QCoro::Task<void> saveSMStateToLocal(QString jid, SMState state);
    // Deletes the JID's row; a JID without one is no error.
    QCoro::Task<void> deleteFromSMBox(QString jid);

    // Stores a stanza's XML under its sequence and caches it.
    QCoro::Task<void> writeUnackeds(quint32 sequence, QString xml);
    QCoro::Task<void> writeUnackeds(quint32 sequence, const Packet &stanza);
    // The cached stanza with the smallest sequence, removed from the cache;
    // its row is deleted in the background. With no cached stanza: none, and
    // the cache is loaded in the background. None when not initialised.
    std::optional<QString> popUnacked();
    // Replaces the cache with every stored stanza.
    QCoro::Task<void> refreshUnackedsCache();
    // Deletes every stored stanza and empties the cache: for a stream that
    // ended for good, whose stanzas no resumption will settle.
    QCoro::Task<void> clearUnackeds();

    // Whether the cache was filled (by a write or a refresh) in this run.
    bool hasUnackedCache() const noexcept { return unackedCache_.has_value(); }
    // Cached stanzas, 0 without a cache.
    std::size_t unackedCount() const noexcept { return unackedCache_ ? unackedCache_->size() : 0; }

private:
    QCoro::Task<void> initializeOnce();
    void requireInitialized() const;
    void startRefresh();

    QString storagePath_;
    QString databasePath_;
    bool initialized_ = false;
    std::shared_ptr<Completion<bool>> initialization_;
    std::optional<std::map<quint32, QString>> unackedCache_;
    std::unique_ptr<DatabaseThread> thread_;
};

} // namespace vexal
