/*
 * Writes a SQLite chat store filled with generated conversations for benchmarks. seedHistory()
 * replaces the old file, has the schema created, then adds each conversation's messages and its
 * list row in one transaction. Texts and peers follow from the indexes alone, so the preview can
 * be recomputed instead of read back; only the timestamps depend on the current time.
 */
#include "seeded_history.h"

#include "data/local/chat_address.h"
#include "data/local/chat_store_schema.h"
#include "data/local/sqlite_database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

namespace ostrel::bench {

namespace {

// The newest message is an hour old; older ones a minute apart.
constexpr qint64 kMinute = 60'000;

// Neighbouring messages step through the six texts: conversation 2, index 5 gives 7 % 6 = 1, the
// second text. The sum must not be negative, so a conversation needs at least one message.
QString messageText(int conversation, int index) {
    static const QStringList kTexts = {
        QStringLiteral("Are we still on for tomorrow?"),
        QStringLiteral("Sure, see you at ten."),
        QStringLiteral("I sent the notes from the meeting, have a look when you can."),
        QStringLiteral("Thanks! Привет всем, увидимся вечером."),
        QStringLiteral("The build is green again :)"),
        QStringLiteral("Can you call me when you are free? It is about the trip next week and the tickets."),
    };
    return kTexts.at((conversation + index) % kTexts.size());
}

} // namespace

QString seededPeer(int index) {
    // Three digits is a minimum width: 7 gives contact007, 1000 gives contact1000.
    return QStringLiteral("contact%1@localhost").arg(index, 3, 10, QLatin1Char('0'));
}

// Writes the store in one transaction, the way the client stores received
// history: every conversation's messages and its list entry with the preview.
qint64 seedHistory(const SeededHistory &options) {
    QDir().mkpath(options.dataDir);
    const QString ownJid = bareJid(options.ownJid);
    const QString file = QDir(options.dataDir).filePath(dbNameForJid(ownJid) + QStringLiteral(".sqlite"));
    // Must come before the database is opened; the rows below then go into an empty store.
    QFile::remove(file);
    SqliteDatabase db(file);
    ChatStoreSchema::upgrade(db);
    // SQLite cannot switch to WAL inside a transaction, so this precedes it.
    db.execute("PRAGMA journal_mode = WAL");
    SqliteWriteTransaction transaction(db);
    qint64 written = 0;

    const qint64 newest = QDateTime::currentMSecsSinceEpoch() - 60 * kMinute;
    // Prepared once and reused for each row, hence the reset() after each run(). ?7 fills both
    // timestamps.
    auto &message = db.statement(
        "INSERT INTO ChatMessage (chatJid, localId, stanzaId, fromJid, toJid, body, timestamp, serverTimestamp,"
        " isRead, isOutgoing, deliveryStatus) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?8, ?9, ?10)");
    auto &session = db.statement(
        "INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, isOnline, unreadCount, lastMessage,"
        " lastMessageFromMe) VALUES (?1, ?2, ?3, 0, ?4, ?5, ?6)");
    for (int c = 0; c < options.conversations; ++c) {
        const QString peer = seededPeer(c);
        const int count = options.messagesOf(c);
        // Conversations interleave in time, so the list order is not the insertion order.
        const qint64 last = newest - qint64((c * 37) % options.conversations) * kMinute;
        // Every seventh conversation has unread messages: c = 0 gives 1, c = 7 gives 3, c = 14
        // gives 5.
        const int unread = c % 7 == 0 ? 1 + c % 5 : 0;
        for (int i = 0; i < count; ++i) {
            const bool outgoing = i % 3 == 0;
            const int age = count - 1 - i;
            message.bind(1, peer);
            message.bind(2, QStringLiteral("seed-%1-%2").arg(c).arg(i));
            message.bind(3, QStringLiteral("archive-%1-%2").arg(c).arg(i));
            message.bind(4, outgoing ? ownJid : peer);
            message.bind(5, outgoing ? peer : ownJid);
            message.bind(6, messageText(c, i));
            // Of 500 messages, the first lies 499 minutes before `last` and the final one exactly
            // on it, matching lastActivityAt.
            message.bind(7, last - qint64(age) * kMinute);
            // With unread = 3, incoming messages of age 0 to 2 stay unread.
            message.bind(8, outgoing || age >= unread);
            message.bind(9, outgoing);
            message.bind(10, qint64(outgoing ? 2 : 1));
            message.run();
            message.reset();
        }
        written += count;
        const int lastIndex = count - 1;
        session.bind(1, peer);
        session.bind(2, peer.section(QLatin1Char('@'), 0, 0));
        session.bind(3, last);
        session.bind(4, qint64(unread));
        session.bind(5, messageText(c, lastIndex));
        // The same rule as `outgoing` above: for 500 messages, 499 % 3 = 1, so the preview is the
        // peer's.
        session.bind(6, lastIndex % 3 == 0);
        session.run();
        session.reset();
    }
    transaction.commit();
    // Possible only after the commit. It moves the log's content into the main file and empties
    // the log.
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)");
    return written;
}

} // namespace ostrel::bench
