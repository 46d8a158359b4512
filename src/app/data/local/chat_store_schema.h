#pragma once

namespace ostrel {

class SqliteDatabase;

// The layout of the chat store, versioned in SQLite's user_version. Each
// release that changes the layout appends a migration; opening a store runs
// the ones it has not seen yet, in order, each in its own transaction, so a
// user's store is upgraded in place and never rebuilt.
class ChatStoreSchema {
public:
    // The version this build writes.
    static int currentVersion();

    // The version the store is at (0 for a new, empty file). Throws
    // ChatDatabaseError when the file is not a readable SQLite database.
    static int versionOf(SqliteDatabase &db);

    // Throws ChatDatabaseError when `version` is newer than this build knows:
    // such a store is left for the newer app, never downgraded.
    static void requireKnown(SqliteDatabase &db, int version);

    // Brings the store to `targetVersion` (by default the current one). Throws
    // ChatDatabaseError, leaving the store as it was, when a migration fails or
    // the store is newer than this build knows.
    static void upgrade(SqliteDatabase &db, int targetVersion = currentVersion());
};

} // namespace ostrel
