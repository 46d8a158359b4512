#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace vexal {

// An error reported by SQLite, with its result code and the file it concerns.
class SqliteError : public std::runtime_error {
public:
    SqliteError(const QString &message, int code);
    int code() const noexcept { return code_; }
    // The primary result code (SQLITE_CANTOPEN, SQLITE_NOTADB, ...).
    int primaryCode() const noexcept { return code_ & 0xff; }

private:
    int code_;
};

// A prepared statement; parameters are bound by position (from 1).
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *database, const char *sql, const QString &path);
    SqliteStatement(SqliteStatement &&) noexcept = default;
    SqliteStatement &operator=(SqliteStatement &&) noexcept = default;

    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bind(int index, const QString &value);
    // True while a row is available.
    bool step();
    qint64 columnInt64(int column) const;
    QString columnText(int column) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt *statement) const noexcept;
    };
    [[noreturn]] void fail(int code) const;

    sqlite3 *database_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    QString path_;
};

// One open SQLite database, used by one thread at a time.
class SqliteConnection {
public:
    // Opens (and creates) the file; ":memory:" opens a private in-memory
    // database. Throws SqliteError.
    static std::unique_ptr<SqliteConnection> open(const QString &path);

    // Takes ownership of an open handle.
    SqliteConnection(sqlite3 *database, QString path);

    const QString &path() const noexcept { return path_; }
    bool isInMemory() const noexcept { return path_ == u":memory:"; }

    // Runs statements without parameters.
    void execute(const char *sql);
    SqliteStatement prepare(const char *sql);

private:
    struct Closer {
        void operator()(sqlite3 *database) const noexcept;
    };
    std::unique_ptr<sqlite3, Closer> database_;
    QString path_;
};

// The error text SQLite gives for a result code, with the file it concerns.
QString describeSqliteError(sqlite3 *database, int code, const QString &path);

} // namespace vexal
