#include "data/local/sqlite_database.h"

#include "data/local/chat_database_error.h"

#include <sqlite3.h>

namespace ostrel {

SqliteDatabase::SqliteDatabase(const QString &filePath) : filePath_(filePath) {
    // No mutex inside SQLite: the connection never leaves its thread.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(filePath.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString reason = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db_);
        db_ = nullptr;
        throw ChatDatabaseError(QStringLiteral("chat store %1 cannot be opened: %2").arg(filePath_, reason).toStdString());
    }
    sqlite3_extended_result_codes(db_, 1);
}

SqliteDatabase::~SqliteDatabase() {
    // Statements first: a connection with live statements does not close.
    statements_.clear();
    sqlite3_close(db_);
}

bool SqliteDatabase::isReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

void SqliteDatabase::execute(const char *sql) {
    char *message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errmsg(db_));
        sqlite3_free(message);
        throw ChatDatabaseError(QStringLiteral("chat store %1: %2").arg(filePath_, reason).toStdString());
    }
}

SqliteStatement &SqliteDatabase::statement(const char *sql) {
    auto &slot = statements_[sql];
    if (!slot)
        slot = std::make_unique<SqliteStatement>(db_, sql, filePath_);
    else
        slot->reset();
    return *slot;
}

int SqliteDatabase::changes() const { return sqlite3_changes(db_); }

qint64 SqliteDatabase::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }

void SqliteDatabase::fail(const QString &what) const {
    throw ChatDatabaseError(QStringLiteral("chat store %1: %2").arg(filePath_, what).toStdString());
}

SqliteWriteTransaction::SqliteWriteTransaction(SqliteDatabase &db) : db_(db) {
    // IMMEDIATE takes the write lock up front, so the reads that decide a put
    // see the state the put lands on.
    db_.execute("BEGIN IMMEDIATE");
}

SqliteWriteTransaction::~SqliteWriteTransaction() {
    if (!open_)
        return;
    try {
        db_.execute("ROLLBACK");
    } catch (const ChatDatabaseError &) {
        // SQLite may have rolled back on its own already (full disk, I/O error).
    }
}

void SqliteWriteTransaction::commit() {
    db_.execute("COMMIT");
    open_ = false;
}

} // namespace ostrel
