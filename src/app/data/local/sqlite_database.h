#pragma once

#include "data/local/sqlite_statement.h"

#include <QString>

#include <memory>
#include <unordered_map>

struct sqlite3;

namespace ostrel {

// An open SQLite connection (RAII) with a cache of prepared statements. Used
// from one thread only. Throws ChatDatabaseError naming the file.
class SqliteDatabase {
public:
    // Opens or creates the file. Does not read it yet: a damaged file shows
    // only on the first statement.
    explicit SqliteDatabase(const QString &filePath);
    ~SqliteDatabase();

    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    const QString &filePath() const { return filePath_; }
    bool isReadOnly() const;

    // Runs SQL text without parameters (schema statements, pragmas).
    void execute(const char *sql);
    // A prepared statement for `sql`, reset and without bindings. The text must
    // outlive the database (a literal); one user at a time per text.
    SqliteStatement &statement(const char *sql);
    // Rows changed by the last INSERT, UPDATE or DELETE.
    int changes() const;
    qint64 lastInsertId() const;

    [[noreturn]] void fail(const QString &what) const;

private:
    QString filePath_;
    sqlite3 *db_ = nullptr;
    std::unordered_map<const char *, std::unique_ptr<SqliteStatement>> statements_;
};

// A write transaction on the connection: rolls back unless committed.
class SqliteWriteTransaction {
public:
    explicit SqliteWriteTransaction(SqliteDatabase &db);
    ~SqliteWriteTransaction();

    SqliteWriteTransaction(const SqliteWriteTransaction &) = delete;
    SqliteWriteTransaction &operator=(const SqliteWriteTransaction &) = delete;

    void commit();

private:
    SqliteDatabase &db_;
    bool open_ = true;
};

} // namespace ostrel
