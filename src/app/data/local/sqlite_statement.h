#pragma once

#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace ostrel {

// One prepared SQLite statement. Values are bound by 1-based position, columns
// read by 0-based position. Throws ChatDatabaseError on any SQLite failure.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, const char *sql, QString storeLabel);
    ~SqliteStatement();

    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bind(int index, const QString &value);
    void bind(int index, const std::optional<QString> &value);
    void bind(int index, qint64 value);
    void bind(int index, const std::optional<qint64> &value);
    void bind(int index, bool value);
    void bindNull(int index);

    // Advances to the next row: true while there is one.
    bool step();
    // Runs a statement that yields no rows.
    void run();
    // Makes the statement ready for new bindings.
    void reset();

    QString text(int column) const;
    std::optional<QString> optionalText(int column) const;
    qint64 integer(int column) const;
    std::optional<qint64> optionalInteger(int column) const;
    bool boolean(int column) const { return integer(column) != 0; }

private:
    [[noreturn]] void fail(const char *what) const;

    sqlite3 *db_;
    sqlite3_stmt *statement_ = nullptr;
    QString storeLabel_;
};

} // namespace ostrel
