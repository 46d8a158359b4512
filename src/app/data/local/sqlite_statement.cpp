/*
 * Wraps one prepared statement from compilation to finalization. Values are bound first, step()
 * then moves from row to row, and the column readers look at the current row; reset() comes before
 * binding values for another execution. Failures to prepare, bind or step go through fail(), which
 * throws with the connection's latest error text.
 */
#include "data/local/sqlite_statement.h"

#include "data/local/chat_database_error.h"

#include <sqlite3.h>

namespace ostrel {

SqliteStatement::SqliteStatement(sqlite3 *db, const char *sql, QString storeLabel)
    : db_(db), storeLabel_(std::move(storeLabel)) {
    // On an error SQLite leaves the handle null, so throwing here, which skips the destructor,
    // leaks nothing.
    if (sqlite3_prepare_v2(db_, sql, -1, &statement_, nullptr) != SQLITE_OK)
        fail("prepare");
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, as utf8 is gone once this
    // function returns. A null QString is bound as empty text, not as NULL.
    if (sqlite3_bind_text(statement_, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail("bind");
}

void SqliteStatement::bind(int index, const std::optional<QString> &value) {
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

void SqliteStatement::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        fail("bind");
}

void SqliteStatement::bind(int index, const std::optional<qint64> &value) {
    if (value)
        bind(index, *value);
    else
        bindNull(index);
}

void SqliteStatement::bind(int index, bool value) { bind(index, qint64(value ? 1 : 0)); }

void SqliteStatement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        fail("bind");
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail("step");
}

void SqliteStatement::run() {
    while (step()) {
    }
}

void SqliteStatement::reset() {
    // The result repeats the error of the last step, which step() has already thrown. Bindings
    // survive a reset, hence the second call.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

QString SqliteStatement::text(int column) const {
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(statement_, column));
    if (!data)
        return QString();
    // The length is asked for after the text, because fetching the text may convert the value to
    // UTF-8 and change its byte count.
    return QString::fromUtf8(data, sqlite3_column_bytes(statement_, column));
}

std::optional<QString> SqliteStatement::optionalText(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    return text(column);
}

// A NULL column reads as 0 here; optionalInteger() tells the two apart.
qint64 SqliteStatement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::optional<qint64> SqliteStatement::optionalInteger(int column) const {
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
        return std::nullopt;
    return integer(column);
}

void SqliteStatement::fail(const char *what) const {
    throw ChatDatabaseError(QStringLiteral("chat store %1: %2 failed: %3")
                                .arg(storeLabel_, QString::fromLatin1(what), QString::fromUtf8(sqlite3_errmsg(db_)))
                                .toStdString());
}

} // namespace ostrel
