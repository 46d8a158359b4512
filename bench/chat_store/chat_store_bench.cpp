// The chat store with a long history: time to open it, to read a page of a
// conversation, to store a message (next to raw SQLite inserts of the same
// rows), and from a stored message to a watch's delivery.

#include "resident_peak.h"
#include "run_task.h"

#include "data/local/chat_database.h"
#include "data/local/chat_store.h"
#include "data/local/chat_store_schema.h"
#include "data/local/in_memory_secure_store.h"
#include "data/local/sqlite_database.h"

#include "vexal/log/log.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

using ostrel::ChatDatabase;
using ostrel::ChatMessage;
using ostrel::testing::runTask;
using Clock = std::chrono::steady_clock;

// An unset variable, text that is not a number, zero and negative numbers all give the fallback.
// With a positive fallback the result is at least 1, which the modulo by conversations_ further
// down relies on.
int sizeFromEnvironment(const char *name, int fallback) {
    const char *value = std::getenv(name);
    const int parsed = value ? std::atoi(value) : 0;
    return parsed > 0 ? parsed : fallback;
}

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString peerJid(int conversation) { return QStringLiteral("peer%1@example.org").arg(conversation); }

// The store every benchmark works on, built once: the messages spread evenly
// over the conversations, plus one conversation of 5000 for the watch refresh.
class BenchStore {
public:
    static constexpr int kBigConversationSize = 5000;
    static inline const QString kBigJid = QStringLiteral("big@example.org");
    static inline const QString kName = QStringLiteral("ostrel_v2_bench_example.org");

    static BenchStore &instance() {
        static BenchStore store;
        return store;
    }

    QString directory() const { return directory_.path(); }
    QString file() const { return directory_.filePath(kName + QStringLiteral(".sqlite")); }
    int messages() const { return messages_; }
    int conversations() const { return conversations_; }
    std::shared_ptr<ostrel::SecureStore> secrets() const { return secrets_; }

    // Each call gives a new database object over the same file, so rows written by one benchmark
    // are still there for those that run after it.
    std::unique_ptr<ChatDatabase> open() const { return runTask(ChatDatabase::open(directory(), kName, secrets_)); }

    // A fresh incoming message; ids never repeat within the process.
    ChatMessage nextMessage(const QString &chatJid) {
        ChatMessage m;
        m.chatJid = chatJid;
        m.localId = QStringLiteral("bench-%1").arg(++sequence_);
        m.fromJid = chatJid;
        m.toJid = QStringLiteral("me@example.org");
        m.body = QStringLiteral("a message of ordinary length, %1").arg(sequence_);
        // Later than the seeded messages of the ordinary conversations, whose offsets end at
        // messages_ - 1, and one millisecond later for each further message.
        m.timestamp = kEpoch + messages_ + sequence_;
        m.deliveryStatus = ChatMessage::kDelivered;
        return m;
    }

    // The generator starts from a fixed seed, so the same sequence of calls picks the same peers
    // in every run. The big conversation is never picked.
    QString randomPeer() { return peerJid(int(pick_() % unsigned(conversations_))); }

private:
    static constexpr qint64 kEpoch = 1'700'000'000'000;

    // Writes the rows through SqliteDatabase directly, without going through ChatDatabase. The
    // schema comes first because the inserts cannot be prepared until their tables exist. One
    // transaction encloses all rows, as otherwise each insert would be a commit of its own and the
    // filling would take far longer.
    BenchStore()
        : messages_(sizeFromEnvironment("OSTREL_BENCH_MESSAGES", 100'000)),
          conversations_(sizeFromEnvironment("OSTREL_BENCH_CONVERSATIONS", 1'000)) {
        const auto start = Clock::now();
        ostrel::SqliteDatabase db(file());
        ostrel::ChatStoreSchema::upgrade(db);
        db.execute("PRAGMA journal_mode = WAL");
        db.execute("BEGIN");
        auto &insert = db.statement("INSERT INTO ChatMessage (chatJid, localId, stanzaId, fromJid, toJid, body,"
                                    " timestamp, isOutgoing, deliveryStatus, isRead) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,1,1)");
        auto addMessage = [&](const QString &chatJid, int index) {
            // Every third message is outgoing: 0, 3, 6 and so on. Sender and receiver change
            // places with it, while chatJid names the peer either way.
            const bool outgoing = index % 3 == 0;
            insert.bind(1, chatJid);
            insert.bind(2, QStringLiteral("seed-%1").arg(index));
            insert.bind(3, QStringLiteral("srv-%1").arg(index));
            insert.bind(4, outgoing ? QStringLiteral("me@example.org") : chatJid);
            insert.bind(5, outgoing ? chatJid : QStringLiteral("me@example.org"));
            insert.bind(6, QStringLiteral("seed message number %1 with some text in it").arg(index));
            insert.bind(7, kEpoch + index);
            insert.bind(8, outgoing);
            insert.run();
            insert.reset();
        };
        // Deals the messages out in turn: with the default sizes message 1234 goes to peer234,
        // each peer gets 100, and those of one peer lie 1000 ms apart.
        for (int i = 0; i < messages_; ++i)
            addMessage(peerJid(i % conversations_), i);
        // The index continues from messages_, so the localId and stanzaId values stay distinct
        // from those of the loop above.
        for (int i = 0; i < kBigConversationSize; ++i)
            addMessage(kBigJid, messages_ + i);
        auto &session = db.statement("INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, lastMessage)"
                                     " VALUES (?1, ?2, ?3, ?4)");
        for (int c = 0; c <= conversations_; ++c) {
            const QString jid = c == conversations_ ? kBigJid : peerJid(c);
            session.bind(1, jid);
            session.bind(2, jid.section(QLatin1Char('@'), 0, 0));
            session.bind(3, kEpoch + messages_);
            session.bind(4, QStringLiteral("preview"));
            session.run();
            session.reset();
        }
        db.execute("COMMIT");
        std::printf("store: %d messages in %d conversations (+%d in one), built in %.0f ms\n", messages_,
                    conversations_, kBigConversationSize, millisecondsSince(start));
    }

    QTemporaryDir directory_;
    std::shared_ptr<ostrel::InMemorySecureStore> secrets_ = std::make_shared<ostrel::InMemorySecureStore>();
    int messages_;
    int conversations_;
    qint64 sequence_ = 0;
    std::minstd_rand pick_{42};
};

// Adds p50 and p99 of per-call times (ms) as counters.
void reportPercentiles(benchmark::State &state, std::vector<double> times) {
    if (times.empty())
        return;
    // For 200 sorted samples p50 is index 100 and p99 is index 198; for a single sample both are
    // index 0.
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

void BM_Open(benchmark::State &state) {
    auto &store = BenchStore::instance();
    for (auto _ : state) {
        const auto start = Clock::now();
        auto db = store.open();
        // The library expects seconds here, whatever unit is chosen for the printout. With manual
        // time only this value counts, which is what leaves the reset below out.
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
        // Closing waits for the preview repair that opening started: not timed.
        db.reset();
    }
}
BENCHMARK(BM_Open)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The whole path: the thread hop there and back included.
void BM_GetMessages200(benchmark::State &state) {
    auto &store = BenchStore::instance();
    // Constructed before the store is opened and read after the last page, so the counter covers
    // the opening as well as the reads.
    bench::ResidentPeak memory;
    auto db = store.open();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto page = runTask(db->getMessages(BenchStore::kBigJid));
        times.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(page);
    }
    reportPercentiles(state, std::move(times));
    state.counters["open_store_MB"] = memory.growthMB();
}
BENCHMARK(BM_GetMessages200)->Unit(benchmark::kMillisecond);

// The store's own query for the latest 50 of one conversation, no thread hop.
void BM_PageLatest50(benchmark::State &state) {
    auto &store = BenchStore::instance();
    auto chatStore = ostrel::ChatStore::open(store.file());
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto page = chatStore->messages(store.randomPeer(), 50);
        times.push_back(millisecondsSince(start));
        benchmark::DoNotOptimize(page);
    }
    reportPercentiles(state, std::move(times));
}
BENCHMARK(BM_PageLatest50)->Unit(benchmark::kMicrosecond);

// Messages per second, left by the two write benchmarks for main to compare. A value still 0 means
// that the benchmark did not run, for example because of a filter, and main then prints no ratio.
double upsertRate = 0;
double rawInsertRate = 0;

// New incoming messages, each its own write transaction with the preview kept.
void BM_UpsertMessage(benchmark::State &state) {
    auto &store = BenchStore::instance();
    auto db = store.open();
    std::vector<double> times;
    for (auto _ : state) {
        const auto message = store.nextMessage(store.randomPeer());
        const auto start = Clock::now();
        runTask(db->upsertMessage(message));
        times.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, times);
    state.SetItemsProcessed(state.iterations());
    double total = 0;
    for (double t : times)
        total += t;
    // Based on the timed calls alone, without the making of the messages: 2000 calls that take 500
    // ms together give 2000 / 0.5 = 4000 per second. The library may call this function several
    // times while it looks for an iteration count, and the last call's value remains.
    upsertRate = total > 0 ? double(times.size()) / (total / 1000.0) : 0;
}
BENCHMARK(BM_UpsertMessage)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The same rows straight into the same store file with SQLite, one
// transaction each, same settings: the table and its indexes as large as
// the ones upsertMessage writes to.
void BM_RawSqliteInsert(benchmark::State &state) {
    auto &store = BenchStore::instance();
    sqlite3 *db = nullptr;
    sqlite3_open(store.file().toUtf8().constData(), &db);
    // WAL mode is recorded in the database file, but synchronous belongs to the connection, so
    // this one has to set it for itself.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO ChatMessage (chatJid, localId, fromJid, toJid, body, timestamp, deliveryStatus)"
                       " VALUES (?1,?2,?3,?4,?5,?6,?7)",
                       -1, &insert, nullptr);
    std::vector<double> times;
    for (auto _ : state) {
        const auto message = store.nextMessage(store.randomPeer());
        // Converted before the clock starts, so the encoding is not timed. The arrays must also
        // live until the step is done, because SQLITE_STATIC tells SQLite to use the bytes in
        // place without a copy; the next round binds all seven values again before it steps.
        const QByteArray chatJid = message.chatJid.toUtf8(), localId = message.localId.toUtf8(),
                         from = message.fromJid.toUtf8(), to = message.toJid.toUtf8(), body = message.body.toUtf8();
        const auto start = Clock::now();
        // Takes the write lock at once and not at the first write.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_text(insert, 1, chatJid.constData(), int(chatJid.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, localId.constData(), int(localId.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, from.constData(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, to.constData(), int(to.size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 5, body.constData(), int(body.size()), SQLITE_STATIC);
        sqlite3_bind_int64(insert, 6, message.timestamp);
        sqlite3_bind_int64(insert, 7, message.deliveryStatus);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it in
        // the next round.
        sqlite3_reset(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        times.push_back(millisecondsSince(start));
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    reportPercentiles(state, times);
    state.SetItemsProcessed(state.iterations());
    double total = 0;
    for (double t : times)
        total += t;
    rawInsertRate = total > 0 ? double(times.size()) / (total / 1000.0) : 0;
}
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// From asking to store a message to the watch's delivery of the new list, on
// an ordinary conversation (arg 0) and on the 5000-message one (arg 1).
void BM_WatchDelivery(benchmark::State &state) {
    auto &store = BenchStore::instance();
    const QString jid = state.range(0) == 0 ? peerJid(0) : BenchStore::kBigJid;
    auto db = store.open();
    QEventLoop loop;
    qsizetype delivered = 0;
    QList<ChatMessage> shown;
    // The callback brings the local list up to date before it quits the loop, so applying the
    // change is part of the time measured. It captures locals by reference, and loop, delivered
    // and shown are declared ahead of the watch so that they outlive it.
    ostrel::MessageWindowWatch watch =
        db->watchMessages(jid, ChatDatabase::kMessagePageLimit, [&](const ostrel::MessageWindowChange &change) {
            change.applyTo(shown);
            delivered = shown.size();
            loop.quit();
        });
    // Waits for the first delivery, so that it is not taken for the answer to the first message
    // stored below.
    loop.exec(); // the delivery on subscription
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        // Started but not awaited: the loop returns when the watch delivers. The task is run to
        // its end only after the time has been taken, so whatever the write still does after the
        // delivery is not counted, yet it is finished before the next round begins.
        auto upsert = db->upsertMessage(store.nextMessage(jid));
        loop.exec();
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
        runTask(std::move(upsert));
    }
    reportPercentiles(state, std::move(times));
    state.counters["list_size"] = double(delivered);
}
BENCHMARK(BM_WatchDelivery)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Lives as long as main, with a sink that discards each line it is given.
    vexal::Log quiet([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Fills the store now, so that the cost does not fall into whichever benchmark would ask for
    // it first.
    BenchStore::instance();
    benchmark::RunSpecifiedBenchmarks();
    // A ratio of 1 means that upsertMessage keeps up with the bare insert, 0.50 that it takes
    // twice as long for each message.
    if (upsertRate > 0 && rawInsertRate > 0)
        std::printf("upsertMessage: %.0f/s, raw SQLite insert: %.0f/s, ratio %.2f\n", upsertRate, rawInsertRate,
                    upsertRate / rawInsertRate);
    benchmark::Shutdown();
    return 0;
}
