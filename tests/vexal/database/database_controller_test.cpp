/*
 * Runs DatabaseController against real SQLite files in a temporary folder. The fixture tests build
 * a controller on that folder, drive its tasks to completion with runTask, then check the outcome
 * through the controller, through the captured log lines or through a separate connection to the
 * file. Except where the missing call is the point, initialize() comes before reads and writes.
 * The last two tests need no database: they check the text of DatabaseException and the copying
 * and mapping of SMState.
 */
#include "vexal/database/database_controller.h"
#include "vexal/database/database_exception.h"
#include "vexal/database/database_location.h"
#include "vexal/log/log.h"

#include "run_task.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace vexal;
using ostrel::testing::runTask;

namespace {

// Counts rows with a connection of its own, to see what reached the file.
qint64 countRows(const QString &file, const char *table) {
    sqlite3 *raw = nullptr;
    // Without the create flag a missing file stays missing, so counting never brings a database
    // into being.
    sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // SQLite usually hands back a handle even when opening fails, and that handle must be closed
    // too, so it is owned before any check.
    std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> database(raw, &sqlite3_close_v2);
    sqlite3_stmt *statement = nullptr;
    // An SQL parameter cannot stand for a table name, so it is joined in; callers pass literals.
    const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
    // Preparing already fails if the table does not exist. So -1 means no such table or an
    // unreadable file, while 0 means an existing, empty table.
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
        return -1;
    qint64 count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

// Gives each test its own empty folder, so no rows carry over from one test to the next.
class DatabaseControllerTest : public ::testing::Test {
protected:
    // A string_view need not end in a null byte, so the size is passed along and the text is
    // copied.
    DatabaseControllerTest()
        : log([this](std::string_view line) { lines.append(QString::fromUtf8(line.data(), qsizetype(line.size()))); }) {}

    QString storagePath() const { return folder.path(); }
    QString file() const { return DatabaseLocation::filePath(storagePath()); }
    // Joins the lines without a separator, so the text is found wherever it stands in the log.
    bool logged(const QString &text) const { return lines.join(QString()).contains(text); }

    QTemporaryDir folder;
    QStringList lines;
    // Declared after lines, so it is destroyed first and its callback cannot append to a list that
    // is already gone.
    Log log;
};

// Runs the task and returns the message it failed with. Success yields the placeholder text, which
// no expected message equals; an exception of another type passes through and fails the test.
template <typename T> QString failureOf(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const DatabaseException &error) {
        return error.message();
    }
    return QStringLiteral("(no DatabaseException)");
}

TEST_F(DatabaseControllerTest, StoresReplacesAndReadsTheStateOfEachAccount) {
    DatabaseController controller(storagePath());
    runTask(controller.initialize());
    EXPECT_EQ(controller.databasePath(), file());
    // An account without a stored state gives an empty optional, not an exception.
    EXPECT_FALSE(runTask(controller.readFromSMBox("alice@example.com")).has_value());

    runTask(controller.saveSMStateToLocal("alice@example.com", SMState{"s1", 3, 2, 1}));
    // 4294967295 is the largest unsigned 32-bit value; it would come back changed if the map or
    // the column squeezed it through a signed 32-bit integer.
    runTask(controller.writeToSMBox("alice@example.com", SMState{"s2", 4294967295u, 7, 0}.toMap()));
    runTask(controller.saveSMStateToLocal("bob@example.com", SMState{"b", 1, 1, 1}));

    // Written by one pair of methods and read by the other, the state must be the same row either
    // way.
    EXPECT_EQ(runTask(controller.readFromSMBox("alice@example.com")), (SMState{"s2", 4294967295u, 7, 0}));
    EXPECT_EQ(runTask(controller.getSMStateFromLocal("bob@example.com")), (SMState{"b", 1, 1, 1}));
    EXPECT_FALSE(runTask(controller.getSMStateFromLocal(QString())).has_value());
    // Three writes for two accounts leave two rows: the second write for alice replaced the first.
    EXPECT_EQ(countRows(file(), "s_m_state_entries"), 2);
}

TEST_F(DatabaseControllerTest, JidsAreBoundNotSpliced) {
    DatabaseController controller(storagePath());
    runTask(controller.initialize());
    // Placed between quotes in a WHERE clause, this text would end the string after x and add a
    // condition that holds for every row.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    runTask(controller.saveSMStateToLocal("alice@example.com", SMState{"a", 1, 1, 1}));
    runTask(controller.saveSMStateToLocal(hostile, SMState{"h", 2, 2, 2}));
    EXPECT_EQ(runTask(controller.readFromSMBox(hostile))->id, "h");
    EXPECT_EQ(runTask(controller.readFromSMBox("alice@example.com"))->id, "a");
    EXPECT_EQ(countRows(file(), "s_m_state_entries"), 2);
}

TEST_F(DatabaseControllerTest, PopsUnackedStanzasOldestFirstAndDeletesTheirRows) {
    DatabaseController controller(storagePath());
    runTask(controller.initialize());
    EXPECT_FALSE(controller.hasUnackedCache());
    // Number 5 is written before 4, so the pops below show that the order follows the number and
    // not the time of writing.
    runTask(controller.writeUnackeds(5, QStringLiteral("<message id='5'/>")));
    runTask(controller.writeUnackeds(4, QStringLiteral("<message id='4'/>")));
    EXPECT_TRUE(controller.hasUnackedCache());
    EXPECT_EQ(controller.unackedCount(), 2u);

    // The pop answers at once from the cache, while the row is deleted by a queued job.
    EXPECT_EQ(controller.popUnacked(), "<message id='4'/>");
    // Jobs run in order: once a later one finished, the deletion has too.
    runTask(controller.readFromSMBox("anyone"));
    EXPECT_EQ(countRows(file(), "unacked_stanza_entries"), 1);

    EXPECT_EQ(controller.popUnacked(), "<message id='5'/>");
    runTask(controller.readFromSMBox("anyone"));
    EXPECT_EQ(countRows(file(), "unacked_stanza_entries"), 0);
    // A cache that has been emptied still counts as present, which sets it apart from one never
    // filled.
    EXPECT_TRUE(controller.hasUnackedCache());
    EXPECT_EQ(controller.unackedCount(), 0u);
}

TEST_F(DatabaseControllerTest, KeepsStateAndStanzasForTheNextRun) {
    {
        // The inner scope destroys the first controller before the second opens the same file, as
        // a restart would.
        DatabaseController first(storagePath());
        runTask(first.initialize());
        runTask(first.saveSMStateToLocal("alice@example.com", SMState{"stream-1", 9, 7, 6}));
        runTask(first.writeUnackeds(8, QStringLiteral("<iq id='8'/>")));
        runTask(first.writeUnackeds(9, QStringLiteral("<message id='9'/>")));
    }
    DatabaseController second(storagePath());
    runTask(second.initialize());
    EXPECT_EQ(runTask(second.readFromSMBox("alice@example.com")), (SMState{"stream-1", 9, 7, 6}));

    // After a restart the cache is empty: the first pop loads it and answers none.
    EXPECT_FALSE(second.hasUnackedCache());
    EXPECT_FALSE(second.popUnacked().has_value());
    // Waits for the load that the pop started, since this read is queued behind it.
    runTask(second.readFromSMBox("anyone"));
    EXPECT_TRUE(second.hasUnackedCache());
    EXPECT_EQ(second.popUnacked(), "<iq id='8'/>");

    // An explicit refresh reads what is stored.
    runTask(second.refreshUnackedsCache());
    EXPECT_EQ(second.unackedCount(), 1u);
    EXPECT_EQ(second.popUnacked(), "<message id='9'/>");
}

TEST_F(DatabaseControllerTest, EveryOperationNeedsInitialisation) {
    DatabaseController controller(storagePath());
    const QString expected = QStringLiteral("Database not initialized. Call initialize() first.");
    EXPECT_EQ(failureOf(controller.readFromSMBox("a@b")), expected);
    EXPECT_EQ(failureOf(controller.writeToSMBox("a@b", SMState{}.toMap())), expected);
    EXPECT_EQ(failureOf(controller.writeUnackeds(1, QStringLiteral("<message/>"))), expected);
    EXPECT_EQ(failureOf(controller.refreshUnackedsCache()), expected);
    // popUnacked is not a task and does not throw here; it answers with nothing.
    EXPECT_FALSE(controller.popUnacked().has_value());
    // Neither the constructor nor the refused calls may create the file.
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(DatabaseControllerTest, InitialisingTwiceOrAtOnceOpensOneDatabase) {
    DatabaseController controller(storagePath());
    // Both tasks exist before either is waited for, so the second call cannot count on a finished
    // first one.
    auto first = controller.initialize();
    auto second = controller.initialize();
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_TRUE(controller.isInitialized());
    runTask(controller.initialize());
    EXPECT_TRUE(logged(QStringLiteral("Database is already initialized")));
}

TEST_F(DatabaseControllerTest, AFileThatCannotBeOpenedFallsBackToMemory) {
    // A folder where the file should be cannot be opened as a database.
    ASSERT_TRUE(QDir().mkpath(file()));
    DatabaseController controller(storagePath());
    runTask(controller.initialize());
    // This is SQLite's own name for a database held in memory. Initialisation succeeds, and the
    // controller works as usual until it is destroyed.
    EXPECT_EQ(controller.databasePath(), ":memory:");
    EXPECT_TRUE(logged(QStringLiteral("Database file not writable at ") + file() +
                       QStringLiteral(", using in-memory DB (SM state will not persist).")));
    runTask(controller.saveSMStateToLocal("alice@example.com", SMState{"m", 1, 2, 3}));
    EXPECT_EQ(runTask(controller.readFromSMBox("alice@example.com")), (SMState{"m", 1, 2, 3}));
    EXPECT_TRUE(QFileInfo(file()).isDir());
}

TEST_F(DatabaseControllerTest, AFileThatIsNotADatabaseIsReportedByNameAndLeftAlone) {
    // A SQLite file starts with a fixed header string, which these bytes lack. SQLite checks it on
    // first access and not on opening, so this case ends in an error and not in the fallback to
    // memory.
    const QByteArray content(4096, 'x');
    {
        // The scope closes the file, so its content is written out before the controller looks at
        // it.
        QFile garbage(file());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(content);
    }
    DatabaseController controller(storagePath());
    const QString message = failureOf(controller.initialize());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Unexpected database error: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(file())) << message.toStdString();
    EXPECT_FALSE(controller.isInitialized());

    QFile kept(file());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), content);
}

TEST_F(DatabaseControllerTest, AFileOfANewerSchemaIsNotTouched) {
    {
        sqlite3 *raw = nullptr;
        ASSERT_EQ(sqlite3_open(file().toUtf8().constData(), &raw), SQLITE_OK);
        // user_version is a number in the file header that SQLite leaves to the application; the
        // controller must refuse the value 2.
        sqlite3_exec(raw, "PRAGMA user_version = 2; CREATE TABLE future (x);", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    DatabaseController controller(storagePath());
    const QString message = failureOf(controller.initialize());
    EXPECT_TRUE(message.contains(QStringLiteral("schema version 2"))) << message.toStdString();
    // 0 shows that the foreign table is still there, and -1 below that the controller added no
    // table of its own.
    EXPECT_EQ(countRows(file(), "future"), 0);
    EXPECT_EQ(countRows(file(), "s_m_state_entries"), -1);
}

TEST_F(DatabaseControllerTest, AFolderThatCannotBeMadeIsRetriedThenReportedAndCanBeRetriedLater) {
    // A plain file stands where the storage folder should be.
    const QString blocked = QDir(storagePath()).filePath("blocked");
    {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DatabaseController controller(blocked);
    const QString message = failureOf(controller.initialize());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Database initialization failed: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(blocked)) << message.toStdString();
    // The log must show the fourth of five attempts, so the failure is not reported after the
    // first try.
    EXPECT_TRUE(logged(QStringLiteral("(attempt 4/5)")));
    EXPECT_FALSE(controller.isInitialized());

    // With the obstacle gone the same controller is used again: a failed initialisation must not
    // leave it stuck, and it now creates the folder itself.
    ASSERT_TRUE(QFile::remove(blocked));
    runTask(controller.initialize());
    EXPECT_TRUE(controller.isInitialized());
    EXPECT_TRUE(QFile::exists(DatabaseLocation::filePath(blocked)));
}

TEST(DatabaseException, TextFormNamesTheUnderlyingError) {
    // The second argument adds the line starting with "Original"; without it, as below, the text
    // stays on one line.
    EXPECT_EQ(DatabaseException("Failed to read SM state: disk I/O error", QStringLiteral("disk I/O error")).toString(),
              "DatabaseException: Failed to read SM state: disk I/O error\nOriginal: disk I/O error");
    EXPECT_EQ(DatabaseException("Database not initialized. Call initialize() first.").toString(),
              "DatabaseException: Database not initialized. Call initialize() first.");
}

TEST(SMState, CopiesAndMapsByValue) {
    const SMState state{"id", 1, 2, 3};
    // nullopt keeps a field and a value replaces it: 1, 2, 3 becomes 1, 5, 3, as the omitted last
    // argument keeps the 3.
    EXPECT_EQ(state.copyWith(std::nullopt, 5), (SMState{"id", 1, 5, 3}));
    EXPECT_EQ(state.toMap().value("last_ack").toLongLong(), 3);
    EXPECT_EQ(SMState::fromMap(state.toMap()), state);
}

} // namespace
