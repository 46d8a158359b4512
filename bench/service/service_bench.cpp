// The messaging service as the app builds it (AccountStack: chat store,
// OpenPGP service over the native library, XmppService), against a local
// server it starts itself:
//  - end-to-end latency of one message between two signed-in accounts;
//  - history sync of an archive of OSTREL_BENCH_HISTORY messages (10000)
//    into an empty store;
//  - resident memory of a signed-in client whose store holds
//    OSTREL_BENCH_STORED messages (100000).
#include "bench_server.h"
#include "run_until.h"
#include "resident_peak.h"
#include "run_task.h"

#include "account_stack.h"
#include "crypto/openpgp_service.h"
#include "data/local/chat_address.h"
#include "data/local/chat_store_schema.h"
#include "data/local/in_memory_secure_store.h"
#include "data/local/sqlite_database.h"
#include "data/network/xmpp_service.h"

#include "vexal/client/vexal.h"
#include "vexal/log/log.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace std::chrono_literals;
using ostrel::testing::runTask;
using bench::runUntil;
using Clock = std::chrono::steady_clock;

const QString kPassword = QStringLiteral("bench-password");
BenchServer *server = nullptr;

int sizeFromEnvironment(const char *name, int fallback) {
    const char *value = std::getenv(name);
    const int parsed = value ? std::atoi(value) : 0;
    return parsed > 0 ? parsed : fallback;
}

double residentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const auto fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// One device of an account, its objects built by the app's own AccountStack.
class Device {
public:
    explicit Device(const QString &bareJid, const QString &folder = QString()) : bareJid(bareJid) {
        if (!folder.isEmpty())
            folderPath_ = folder;
        account = runTask(ostrel::AccountStack::open(ostrel::AccountStackSetup{
                              .dataDir = folderPath_,
                              .credentials = {.jid = bareJid, .password = kPassword, .host = server->address()},
                              .secureStore = std::make_shared<ostrel::InMemorySecureStore>(),
                              .serviceOptions = {.uploadService = QStringLiteral("upload.localhost")}}),
                          60s);
        pgp = &account->pgp();
        service = &account->service();
        subscription = service->events().listen([this](const ostrel::XmppEvent &event) {
            if (event.type == ostrel::XmppEventType::message && !event.isOutgoing && !event.fromArchive) {
                ++liveMessages;
                lastLiveMessage = Clock::now();
            }
        });
    }
    ~Device() {
        subscription = {};
        runTask(account->stop(), 30s);
    }

    // Starts the connection and the store repairs, as the app does at sign-in.
    void start() { account->start(); }

    // Signed in once the key is ready and both its public part and its
    // escrow are published: a later device of the account restores from it.
    bool signIn() {
        start();
        return runUntil([this] { return service->isSessionReady() && pgp->isReady(); }, 60s)
            && runUntil([this] { return runTask(service->fetchOwnPublicBundle(), 30s).has_value(); }, 30s)
            && runUntil([this] { return runTask(service->fetchOwnSecretBundle(), 30s).has_value(); }, 30s);
    }

    QString folder() const { return folderPath_; }

    QString bareJid;
    std::unique_ptr<ostrel::AccountStack> account;
    // The account's objects, for short access.
    ostrel::OpenPgpService *pgp = nullptr;
    ostrel::XmppService *service = nullptr;
    ostrel::StateStreamSubscription subscription;
    int liveMessages = 0;
    Clock::time_point lastLiveMessage;

private:
    QTemporaryDir ownFolder_;
    QString folderPath_ = ownFolder_.path();
};

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

// Messages of one conversation in a store file, read beside the app's own connection.
qint64 storedCount(const QString &storeFile, const QString &chatJid) {
    sqlite3 *db = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(storeFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *statement = nullptr;
        const QByteArray jid = chatJid.toUtf8();
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM ChatMessage WHERE chatJid = ?1", -1, &statement, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(statement, 1, jid.constData(), int(jid.size()), SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

void BM_MessageLatency(benchmark::State &state) {
    Device alice(server->addUser(QStringLiteral("latency-alice"), kPassword));
    Device bob(server->addUser(QStringLiteral("latency-bob"), kPassword));
    if (!alice.signIn() || !bob.signIn() || !runTask(alice.service->ensurePeerKey(bob.bareJid), 30s)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    std::vector<double> millis;
    int sequence = 0;
    for (auto _ : state) {
        const int before = bob.liveMessages;
        const auto start = Clock::now();
        runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("latency probe %1 — проверка").arg(++sequence)),
                30s);
        if (!runUntil([&] { return bob.liveMessages > before; }, 30s)) {
            state.SkipWithError("a message did not arrive");
            break;
        }
        const std::chrono::duration<double> elapsed = bob.lastLiveMessage - start;
        state.SetIterationTime(elapsed.count());
        millis.push_back(elapsed.count() * 1000);
    }
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p99_ms"] = percentile(millis, 0.99);
}
BENCHMARK(BM_MessageLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_HistorySync(benchmark::State &state) {
    const int history = sizeFromEnvironment("OSTREL_BENCH_HISTORY", 10'000);
    const QString aliceJid = server->addUser(QStringLiteral("history-alice"), kPassword);
    const QString bobJid = server->addUser(QStringLiteral("history-bob"), kPassword);
    {
        // Bob publishes his key once and goes offline; alice fills his archive.
        Device bob(bobJid);
        if (!bob.signIn()) {
            state.SkipWithError("sign-in failed");
            return;
        }
    }
    {
        Device alice(aliceJid);
        if (!alice.signIn() || !runTask(alice.service->ensurePeerKey(bobJid), 30s)) {
            state.SkipWithError("sign-in failed");
            return;
        }
        // Sending only queues a message; the server's acknowledgements tell
        // when it has them all (an IQ would overtake the queue).
        int acknowledged = 0;
        const auto unsubscribe = alice.service->client()->addEventHandler(
            QStringLiteral("ackedStanza"), [&acknowledged](const std::any &) { ++acknowledged; });
        for (int i = 0; i < history; ++i)
            runTask(alice.service->sendMessage(bobJid, QStringLiteral("archived message %1 of the history").arg(i)),
                    30s);
        const bool archived = runUntil([&] { return acknowledged >= history; }, 900s);
        unsubscribe();
        if (!archived) {
            state.SkipWithError("the server did not take every message");
            return;
        }
    }
    for (auto _ : state) {
        Device bob(bobJid); // an empty store: the whole archive comes in
        const QString storeFile = bob.folder() + u'/' + ostrel::dbNameForJid(bobJid) + QStringLiteral(".sqlite");
        const auto start = Clock::now();
        bob.start();
        if (!runUntil([&] { return storedCount(storeFile, aliceJid) >= history; }, 1800s)) {
            state.SkipWithError("the history did not arrive");
            break;
        }
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        state.counters["messages_per_s"] = double(history) / elapsed.count();
        state.counters["total_s"] = elapsed.count();
    }
}
BENCHMARK(BM_HistorySync)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// A store of `count` messages across 1,000 conversations, written directly.
void fillStore(const QString &storeFile, const QString &ownJid, int count) {
    ostrel::SqliteDatabase db(storeFile);
    ostrel::ChatStoreSchema::upgrade(db);
    db.execute("BEGIN");
    auto &insert = db.statement("INSERT INTO ChatMessage (chatJid, localId, stanzaId, fromJid, toJid, body,"
                                " timestamp, isOutgoing, deliveryStatus, isRead) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,1,1)");
    constexpr qint64 kEpoch = 1'700'000'000'000;
    for (int i = 0; i < count; ++i) {
        const QString peer = QStringLiteral("peer%1@localhost").arg(i % 1000);
        const bool outgoing = i % 3 == 0;
        insert.bind(1, peer);
        insert.bind(2, QStringLiteral("seed-%1").arg(i));
        insert.bind(3, QStringLiteral("srv-%1").arg(i));
        insert.bind(4, outgoing ? ownJid : peer);
        insert.bind(5, outgoing ? peer : ownJid);
        insert.bind(6, QStringLiteral("stored message number %1 with some text in it").arg(i));
        insert.bind(7, kEpoch + i);
        insert.bind(8, outgoing);
        insert.run();
        insert.reset();
    }
    auto &session = db.statement("INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, lastMessage)"
                                 " VALUES (?1, ?2, ?3, ?4)");
    for (int c = 0; c < 1000; ++c) {
        session.bind(1, QStringLiteral("peer%1@localhost").arg(c));
        session.bind(2, QStringLiteral("peer%1").arg(c));
        session.bind(3, kEpoch + count);
        session.bind(4, QStringLiteral("preview"));
        session.run();
        session.reset();
    }
    db.execute("COMMIT");
}

void BM_SignedInClientMemory(benchmark::State &state) {
    const int stored = sizeFromEnvironment("OSTREL_BENCH_STORED", 100'000);
    const QString jid = server->addUser(QStringLiteral("memory-carol"), kPassword);
    QTemporaryDir folder;
    fillStore(folder.path() + u'/' + ostrel::dbNameForJid(jid) + QStringLiteral(".sqlite"), jid, stored);
    for (auto _ : state) {
        const double before = residentMB();
        bench::ResidentPeak peak;
        Device carol(jid, folder.path());
        if (!carol.signIn()) {
            state.SkipWithError("sign-in failed");
            break;
        }
        // Settle: the history request and the start-up repairs finish.
        runUntil([] { return false; }, 3s);
        state.counters["resident_MB"] = residentMB();
        state.counters["client_MB"] = residentMB() - before;
        state.counters["peak_growth_MB"] = peak.growthMB();
    }
    state.counters["stored_messages"] = stored;
}
BENCHMARK(BM_SignedInClientMemory)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Diagnostics would cost more than some of the work measured: written nowhere.
    vexal::Log quiet(vexal::Log::Sink{});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return runBenchmarksWithServer("service_bench", server);
}
