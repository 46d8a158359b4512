/*
 * Keeps stream-management state and unacknowledged stanzas in SQLite, with an in-memory cache of
 * the stanzas. Work on the database is packed into jobs that DatabaseThread runs with the
 * connection slot; results come back either by awaiting run or through the callback given to post.
 * initialize must succeed first, because the jobs use the connection that openJob puts in the
 * slot. The cache is touched only outside the jobs and has no lock, so jobs must not reach for it.
 * Awaited operations log a failed job and throw it on as a DatabaseException, while background
 * ones only log it.
 */
#include "vexal/database/database_controller.h"

#include "vexal/async/completion.h"
#include "vexal/database/database_exception.h"
#include "vexal/database/database_location.h"
#include "vexal/database/database_thread.h"
#include "vexal/database/sm_store_schema.h"
#include "vexal/database/sqlite_connection.h"
#include "vexal/log/log.h"
#include "vexal/stanza/packet.h"

#include <QCoroTimer>
#include <QDir>
#include <QTimer>

#include <sqlite3.h>

namespace vexal {

namespace {

using Slot = DatabaseThread::ConnectionSlot;

constexpr int initializationAttempts = 5;
const QString inMemoryPath = QStringLiteral(":memory:");

QString describe(const std::exception &error) { return QString::fromUtf8(error.what()); }

// Opens the database, prepares its tables and checks that it answers.
std::function<bool(Slot &)> openJob(const QString &path) {
    // The path is captured by value because the job runs later, on another thread.
    return [path](Slot &slot) {
        auto connection = SqliteConnection::open(path);
        // The state is written for every stanza in either direction: a
        // write-ahead log without a sync per commit keeps that cheap, and a
        // power cut can only lose the newest counts, which the server's
        // resend and our duplicate checks absorb.
        connection->execute("PRAGMA journal_mode = WAL");
        connection->execute("PRAGMA synchronous = NORMAL");
        SMStoreSchema::prepare(*connection);
        connection->prepare("SELECT 1").step();
        // The connection moves into the slot only after every step has passed; an exception before
        // this leaves the slot as it was.
        slot = std::move(connection);
        return true;
    };
}

// Suspends the coroutine until the timer fires, so the event loop keeps running during the wait.
// The timer lives in the coroutine frame and therefore outlasts the suspension.
QCoro::Task<void> sleepFor(int milliseconds) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(milliseconds);
    co_await timer;
}

using UnackedMap = std::map<quint32, QString>;

// Runs as a job on the database thread and returns a fresh map instead of filling the cache, which
// belongs to the controller's thread.
UnackedMap loadUnackeds(Slot &slot) {
    UnackedMap rows;
    SqliteStatement query = slot->prepare("SELECT sequence, xml FROM unacked_stanza_entries ORDER BY sequence");
    while (query.step())
        rows.emplace(static_cast<quint32>(query.columnInt64(0)), query.columnText(1));
    return rows;
}

} // namespace

// Nothing is opened here; the slot gets its connection in initialize.
DatabaseController::DatabaseController(QString storagePath)
    : storagePath_(std::move(storagePath)), thread_(std::make_unique<DatabaseThread>()) {}

// Defaulted here and not in the header, because unique_ptr needs the complete DatabaseThread type
// to delete it.
DatabaseController::~DatabaseController() = default;

bool DatabaseController::isInitialized() const noexcept { return initialized_; }

QCoro::Task<void> DatabaseController::initialize() {
    if (initialized_) {
        Log::current().debug(QStringLiteral("Database is already initialized"));
        co_return;
    }
    if (initialization_) {
        // Shares the outcome of the initialisation under way, failure included.
        const auto running = initialization_;
        // The local shared pointer keeps the completion alive after the first call has reset
        // initialization_.
        co_await *running;
        co_return;
    }
    const auto running = std::make_shared<Completion<bool>>();
    // Set before the first suspension, so that a second call arriving while this one waits finds
    // it and does not open the database twice.
    initialization_ = running;
    std::exception_ptr failure;
    try {
        co_await initializeOnce();
    } catch (...) {
        failure = std::current_exception();
    }
    // A later call after a failure tries again.
    initialization_.reset();
    // initialization_ is already cleared when the waiters are told, so one that calls initialize()
    // again starts a new round and does not wait on a finished one.
    if (failure) {
        running->fail(failure);
        std::rethrow_exception(failure);
    }
    running->complete(true);
}

// Tries to open the file up to five times. A DatabaseException, such as a folder that cannot be
// created, is retried after 100, 200, 400 and 800 ms, 1.5 seconds in all. Other errors end the
// loop at once, except that a file that cannot be opened on the first attempt leads to the
// in-memory store.
QCoro::Task<void> DatabaseController::initializeOnce() {
    Log &log = Log::current();
    int delay = 100;
    for (int attempt = 1; attempt <= initializationAttempts; ++attempt) {
        const QString directory = DatabaseLocation::directory(storagePath_);
        const QString path = QDir(directory).filePath(DatabaseLocation::fileName(storagePath_));
        // The handlers only record what happened, because C++ does not allow co_await inside a
        // catch block and both the fallback and the delay have to wait.
        std::optional<QString> ownFailure;   // retried
        std::optional<QString> otherFailure; // not retried
        bool cannotOpen = false;
        try {
            if (!QDir().mkpath(directory))
                throw DatabaseException(QStringLiteral("Failed to create the database folder ") + directory);
            auto opened = thread_->run<bool>(openJob(path));
            co_await opened;
            databasePath_ = path;
            // Set only once the job has finished, so operations are refused while the file is
            // still being opened.
            initialized_ = true;
            log.debug(QStringLiteral("Database initialized at: ") + path);
            co_return;
        } catch (const DatabaseException &error) {
            ownFailure = error.message();
        } catch (const SqliteError &error) {
            // SqliteError has to be caught before std::exception, or its result code would be lost
            // and the fallback below could not be chosen.
            otherFailure = describe(error);
            cannotOpen = error.primaryCode() == SQLITE_CANTOPEN;
        } catch (const std::exception &error) {
            otherFailure = describe(error);
        }

        if (otherFailure) {
            // Limited to the first attempt: once a retry has happened, a file that cannot be
            // opened is a final error.
            if (cannotOpen && attempt == 1) {
                log.warning(QStringLiteral("Database file not writable at ") + path +
                            QStringLiteral(", using in-memory DB (SM state will not persist)."));
                std::optional<QString> memoryFailure;
                try {
                    auto opened = thread_->run<bool>(openJob(inMemoryPath));
                    co_await opened;
                } catch (const std::exception &error) {
                    memoryFailure = describe(error);
                }
                if (!memoryFailure) {
                    databasePath_ = inMemoryPath;
                    initialized_ = true;
                    log.debug(QStringLiteral("Database initialized (in-memory fallback)"));
                    co_return;
                }
                // From here on the error reported is the one from the in-memory store, not the one
                // from the file.
                otherFailure = memoryFailure;
            }
            log.error(QStringLiteral("Unexpected error during database initialization: ") + *otherFailure);
            throw DatabaseException(QStringLiteral("Unexpected database error: ") + *otherFailure, *otherFailure);
        }

        // The last attempt throws before the delay, so no time is spent waiting for a try that
        // will not come.
        if (attempt == initializationAttempts) {
            log.error(QStringLiteral("Failed to initialize database after ") + QString::number(initializationAttempts) +
                      QStringLiteral(" attempts: ") + *ownFailure);
            throw DatabaseException(QStringLiteral("Database initialization failed: ") + *ownFailure);
        }
        log.warning(QStringLiteral("Database initialization failed, retrying in ") + QString::number(delay) +
                    QStringLiteral("ms (attempt ") + QString::number(attempt) + QLatin1Char('/') +
                    QString::number(initializationAttempts) + QStringLiteral("): ") + *ownFailure);
        co_await sleepFor(delay);
        delay *= 2;
    }
    throw DatabaseException(QStringLiteral("Database initialization failed after 5 attempts"));
}

// Guards the awaited operations. When called in a coroutine, the exception is kept in the task and
// reaches the caller at co_await.
void DatabaseController::requireInitialized() const {
    if (!initialized_)
        throw DatabaseException(QStringLiteral("Database not initialized. Call initialize() first."));
}

QCoro::Task<std::optional<SMState>> DatabaseController::readFromSMBox(QString jid) {
    requireInitialized();
    std::optional<QString> failure;
    try {
        // The job captures the JID by value, as it runs on the other thread. A JID without a row
        // gives none, which is not an error.
        auto read = thread_->run<std::optional<SMState>>([jid](Slot &slot) -> std::optional<SMState> {
            SqliteStatement query = slot->prepare(
                "SELECT sm_id, sequence, handled, last_ack FROM s_m_state_entries WHERE jid = ?1 LIMIT 1");
            query.bind(1, jid);
            if (!query.step())
                return std::nullopt;
            // Columns fill SMState by position, so the SELECT list and this initialiser must keep
            // the same order. Bind indexes start at 1, column indexes at 0.
            return SMState{query.columnText(0), static_cast<quint32>(query.columnInt64(1)),
                           static_cast<quint32>(query.columnInt64(2)), static_cast<quint32>(query.columnInt64(3))};
        });
        // Awaited inside the try, because an exception from the job surfaces here.
        co_return co_await read;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    Log::current().error(QStringLiteral("Failed to read SM state for JID ") + jid + QStringLiteral(": ") + *failure);
    throw DatabaseException(QStringLiteral("Failed to read SM state: ") + *failure, *failure);
}

QCoro::Task<std::optional<SMState>> DatabaseController::getSMStateFromLocal(QString jid) {
    // Checked before readFromSMBox tests for initialisation, so an empty JID gives none even when
    // the store is not open.
    if (jid.isEmpty())
        co_return std::nullopt;
    auto awaited = readFromSMBox(std::move(jid));
    co_return co_await std::move(awaited);
}

QCoro::Task<void> DatabaseController::writeToSMBox(QString jid, QVariantMap map) {
    requireInitialized();
    // Converted before the job is queued, so the database thread receives its own plain copy of
    // the state.
    const SMState state = SMState::fromMap(map);
    std::optional<QString> failure;
    try {
        auto written = thread_->run<bool>([jid, state](Slot &slot) {
            // The conflict clause needs a unique key on jid in the table; without one SQLite
            // rejects the statement.
            SqliteStatement upsert = slot->prepare(
                "INSERT INTO s_m_state_entries (jid, sm_id, sequence, handled, last_ack) VALUES (?1, ?2, ?3, ?4, ?5) "
                "ON CONFLICT(jid) DO UPDATE SET sm_id = excluded.sm_id, sequence = excluded.sequence, "
                "handled = excluded.handled, last_ack = excluded.last_ack");
            // SQLite integers are signed 64-bit, so widening keeps the full quint32 range, up to
            // 4294967295, from turning negative.
            upsert.bind(1, jid)
                .bind(2, state.id)
                .bind(3, static_cast<qint64>(state.sequence))
                .bind(4, static_cast<qint64>(state.handled))
                .bind(5, static_cast<qint64>(state.lastAck));
            upsert.step();
            return true;
        });
        co_await written;
        co_return;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    Log::current().error(QStringLiteral("Failed to write SM state for JID ") + jid + QStringLiteral(": ") + *failure);
    throw DatabaseException(QStringLiteral("Failed to write SM state: ") + *failure, *failure);
}

// Goes through the map form, so toMap and SMState::fromMap must agree on their keys.
QCoro::Task<void> DatabaseController::saveSMStateToLocal(QString jid, SMState state) {
    auto awaited = writeToSMBox(std::move(jid), state.toMap());
    co_await std::move(awaited);
}

QCoro::Task<void> DatabaseController::deleteFromSMBox(QString jid) {
    requireInitialized();
    std::optional<QString> failure;
    try {
        auto deleted = thread_->run<bool>([jid](Slot &slot) {
            // Deleting a row that does not exist succeeds in SQLite, so an unknown JID passes
            // quietly.
            SqliteStatement remove = slot->prepare("DELETE FROM s_m_state_entries WHERE jid = ?1");
            remove.bind(1, jid);
            remove.step();
            return true;
        });
        co_await deleted;
        co_return;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    Log::current().error(QStringLiteral("Failed to delete SM state for JID ") + jid + QStringLiteral(": ") + *failure);
    throw DatabaseException(QStringLiteral("Failed to delete SM state: ") + *failure, *failure);
}

QCoro::Task<void> DatabaseController::writeUnackeds(quint32 sequence, QString xml) {
    requireInitialized();
    std::optional<QString> failure;
    try {
        // The job takes a copy of the XML, since the original is moved into the cache afterwards.
        auto written = thread_->run<bool>([sequence, xml](Slot &slot) {
            SqliteStatement upsert = slot->prepare(
                "INSERT INTO unacked_stanza_entries (sequence, xml) VALUES (?1, ?2) "
                "ON CONFLICT(sequence) DO UPDATE SET xml = excluded.xml");
            upsert.bind(1, static_cast<qint64>(sequence)).bind(2, xml);
            upsert.step();
            return true;
        });
        co_await written;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (failure) {
        Log::current().error(QStringLiteral("Failed to write unacked stanza for sequence ") +
                             QString::number(sequence) + QStringLiteral(": ") + *failure);
        throw DatabaseException(QStringLiteral("Failed to write unacked stanza: ") + *failure, *failure);
    }
    // Reached only when the row is stored, so a failed write leaves the cache unchanged. A stanza
    // already cached under this sequence is replaced, as in the table.
    if (!unackedCache_)
        unackedCache_.emplace();
    (*unackedCache_)[sequence] = std::move(xml);
}

QCoro::Task<void> DatabaseController::writeUnackeds(quint32 sequence, const Packet &stanza) {
    // Not a coroutine itself: the stanza is turned into text before the task is returned, so the
    // reference need not outlive the call.
    return writeUnackeds(sequence, stanza.toXmlString());
}

// Answers at once from the cache and never waits for the database. With stanzas 4 and 7 cached it
// returns 4, leaves 7 and queues the deletion of row 4.
std::optional<QString> DatabaseController::popUnacked() {
    if (!initialized_)
        return std::nullopt;
    if (!unackedCache_ || unackedCache_->empty()) {
        // The rows arrive after this call has returned, so the caller has to ask again later to
        // get them.
        startRefresh();
        return std::nullopt;
    }
    auto oldest = unackedCache_->begin();
    // The sequence and text are taken out before the erase, which destroys the map entry they live
    // in.
    const quint32 sequence = oldest->first;
    QString xml = std::move(oldest->second);
    unackedCache_->erase(oldest);

    thread_->post<bool>(
        [sequence](Slot &slot) {
            SqliteStatement remove = slot->prepare("DELETE FROM unacked_stanza_entries WHERE sequence = ?1");
            remove.bind(1, static_cast<qint64>(sequence));
            remove.step();
            return true;
        },
        [this, sequence, xml](std::optional<bool>, std::exception_ptr error) {
            if (!error)
                return;
            // An exception_ptr gives no access to its message, so it is rethrown to read it.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &failure) {
                Log::current().warning(QStringLiteral("Failed to delete unacked stanza from DB: ") + describe(failure));
            }
            // Still stored: it stays pending.
            if (!unackedCache_)
                unackedCache_.emplace();
            // emplace does not overwrite, so a newer stanza cached under the same sequence in the
            // meantime is kept.
            unackedCache_->emplace(sequence, xml);
        });
    return xml;
}

// The background form of refreshUnackedsCache. Nobody awaits it, so a failure is logged and the
// cache stays as it was.
void DatabaseController::startRefresh() {
    thread_->post<UnackedMap>(&loadUnackeds, [this](std::optional<UnackedMap> rows, std::exception_ptr error) {
        if (!error) {
            // The rows are read only when there is no error. An empty table still gives a cache,
            // one with no entries.
            unackedCache_ = std::move(*rows);
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &failure) {
            const QString text = QStringLiteral("Failed to refresh unacked stanzas cache: ") + describe(failure);
            Log::current().error(text);
            Log::current().warning(QStringLiteral("Failed to refresh unackeds cache: ") + text);
        }
    });
}

QCoro::Task<void> DatabaseController::refreshUnackedsCache() {
    requireInitialized();
    std::optional<QString> failure;
    try {
        auto loaded = thread_->run<UnackedMap>(&loadUnackeds);
        // Assigned only after the load has succeeded; a failure leaves the old cache in place.
        unackedCache_ = co_await loaded;
        co_return;
    } catch (const std::exception &error) {
        failure = QStringLiteral("Failed to refresh unacked stanzas cache: ") + describe(error);
    }
    Log::current().error(*failure);
    throw DatabaseException(*failure);
}

QCoro::Task<void> DatabaseController::clearUnackeds() {
    requireInitialized();
    std::optional<QString> failure;
    try {
        auto deleted = thread_->run<bool>([](Slot &slot) {
            slot->execute("DELETE FROM unacked_stanza_entries");
            return true;
        });
        co_await deleted;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (failure) {
        Log::current().error(QStringLiteral("Failed to delete unacked stanzas: ") + *failure);
        throw DatabaseException(QStringLiteral("Failed to delete unacked stanzas: ") + *failure, *failure);
    }
    // Emptied after the rows are gone, so a failed deletion keeps the cached stanzas. The cache
    // then exists with no entries, and hasUnackedCache() returns true.
    unackedCache_.emplace();
}

} // namespace vexal
