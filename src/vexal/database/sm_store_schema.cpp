/*
 * Reads the version number stored in the database and compares it with the supported one: equal
 * means nothing to do, higher is refused, lower gets the tables. Tables and version number are
 * written in one transaction, so a store has both or neither.
 */
#include "vexal/database/sm_store_schema.h"

#include "vexal/database/sqlite_connection.h"

namespace vexal {

void SMStoreSchema::prepare(SqliteConnection &connection) {
    // SQLite reports 0 here for a new database, which leads on to table creation.
    SqliteStatement query = connection.prepare("PRAGMA user_version");
    const qint64 found = query.step() ? query.columnInt64(0) : 0;
    if (found == version)
        return;
    if (found > version)
        throw std::runtime_error(("The stream-management store " + connection.path().toStdString() +
                                  " has schema version " + std::to_string(found) +
                                  ", newer than this program understands"));
    // IMMEDIATE takes the write lock at once, so a competing writer shows up here rather than
    // halfway through.
    connection.execute("BEGIN IMMEDIATE");
    try {
        connection.execute("CREATE TABLE IF NOT EXISTS s_m_state_entries ("
                       " jid TEXT NOT NULL PRIMARY KEY,"
                       " sm_id TEXT NOT NULL,"
                       " sequence INTEGER NOT NULL,"
                       " handled INTEGER NOT NULL,"
                       " last_ack INTEGER NOT NULL);"
                       "CREATE TABLE IF NOT EXISTS unacked_stanza_entries ("
                       " sequence INTEGER NOT NULL PRIMARY KEY,"
                       " xml TEXT NOT NULL);"
                       "PRAGMA user_version = 1;"
                       "COMMIT;");
    } catch (...) {
        // A failing ROLLBACK must not replace the error that led here; the outer throw passes that
        // one on.
        try {
            connection.execute("ROLLBACK");
        } catch (const SqliteError &) {
            // Nothing was begun or it was rolled back already.
        }
        throw;
    }
}

} // namespace vexal
