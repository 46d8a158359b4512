#pragma once

namespace vexal {

class SqliteConnection;

// The tables of the stream-management store, schema version 1.
class SMStoreSchema {
public:
    static constexpr int version = 1;

    // Creates the tables in a new database and checks that an existing one
    // has this version. Never drops or rewrites data. Throws SqliteError, and
    // std::runtime_error for a file written by a newer version.
    static void prepare(SqliteConnection &connection);
};

} // namespace vexal
