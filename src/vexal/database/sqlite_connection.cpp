/*
 * Wraps SQLite's C handles in owning objects and turns failing result codes into SqliteError. A
 * connection is opened first; it then runs plain SQL directly or prepares statements, which are
 * bound, stepped and read column by column. A statement keeps a plain pointer to the database and
 * its own copy of the path, both needed for error texts.
 */
#include "vexal/database/sqlite_connection.h"

#include <sqlite3.h>

namespace vexal {

SqliteError::SqliteError(const QString &message, int code) : std::runtime_error(message.toStdString()), code_(code) {}

QString describeSqliteError(sqlite3 *database, int code, const QString &path) {
    // With a handle, the text describes its latest failed call, so it must be fetched before the
    // handle is used again. Without one, only the general text for the code is available.
    const char *text = database ? sqlite3_errmsg(database) : sqlite3_errstr(code);
    return QString::fromUtf8(text) + QStringLiteral(" (code ") + QString::number(code) +
           QStringLiteral(") in ") + path;
}

void SqliteStatement::Finalizer::operator()(sqlite3_stmt *statement) const noexcept { sqlite3_finalize(statement); }

SqliteStatement::SqliteStatement(sqlite3 *database, const char *sql, const QString &path)
    : database_(database), path_(path) {
    sqlite3_stmt *raw = nullptr;
    // The length -1 means the SQL ends at its zero byte. Only its first statement is compiled, as
    // the position of the rest is not asked for.
    const int code = sqlite3_prepare_v2(database, sql, -1, &raw, nullptr);
    statement_.reset(raw);
    if (code != SQLITE_OK)
        fail(code);
}

void SqliteStatement::fail(int code) const { throw SqliteError(describeSqliteError(database_, code, path_), code); }

SqliteStatement &SqliteStatement::bind(int index, qint64 value) {
    const int code = sqlite3_bind_int64(statement_.get(), index, value);
    if (code != SQLITE_OK)
        fail(code);
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; the local buffer is gone once
    // this method returns.
    const int code = sqlite3_bind_text(statement_.get(), index, utf8.constData(), static_cast<int>(utf8.size()),
                                       SQLITE_TRANSIENT);
    if (code != SQLITE_OK)
        fail(code);
    return *this;
}

bool SqliteStatement::step() {
    const int code = sqlite3_step(statement_.get());
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    // Anything but a row or the end throws, including a busy database.
    fail(code);
}

qint64 SqliteStatement::columnInt64(int column) const { return sqlite3_column_int64(statement_.get(), column); }

QString SqliteStatement::columnText(int column) const {
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement_.get(), column));
    // The length is asked for after the text, because fetching the text may convert the value and
    // change its size. Passing it on keeps embedded zero bytes. An SQL NULL becomes a null
    // QString.
    const int length = sqlite3_column_bytes(statement_.get(), column);
    return text ? QString::fromUtf8(text, length) : QString();
}

// This form of close waits for statements that are still open, so a statement may be destroyed
// after its connection.
void SqliteConnection::Closer::operator()(sqlite3 *database) const noexcept { sqlite3_close_v2(database); }

SqliteConnection::SqliteConnection(sqlite3 *database, QString path) : database_(database), path_(std::move(path)) {}

std::unique_ptr<SqliteConnection> SqliteConnection::open(const QString &path) {
    sqlite3 *raw = nullptr;
    const int code = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // SQLite usually hands out a handle even when opening fails. Owning it before the check lets
    // the throw close it, after the error text has been read from it.
    auto connection = std::make_unique<SqliteConnection>(raw, path);
    if (code != SQLITE_OK)
        throw SqliteError(describeSqliteError(raw, code, path), code);
    // Extended codes put detail above the low byte, which is why primaryCode() masks: 2067 & 0xff
    // is 19.
    sqlite3_extended_result_codes(raw, 1);
    return connection;
}

void SqliteConnection::execute(const char *sql) {
    char *error = nullptr;
    // Runs the statements in the string one after another and stops at the first failure; earlier
    // ones keep their effect unless a transaction is rolled back.
    const int code = sqlite3_exec(database_.get(), sql, nullptr, nullptr, &error);
    if (code != SQLITE_OK) {
        const QString text = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(code));
        // SQLite allocated the message, so SQLite must free it, and only after the text was
        // copied. Null is allowed.
        sqlite3_free(error);
        throw SqliteError(text + QStringLiteral(" (code ") + QString::number(code) + QStringLiteral(") in ") + path_,
                          code);
    }
}

SqliteStatement SqliteConnection::prepare(const char *sql) { return SqliteStatement(database_.get(), sql, path_); }

} // namespace vexal
