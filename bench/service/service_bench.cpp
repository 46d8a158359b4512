// The messaging service as the app builds it (AccountStack: chat store,
// OpenPGP service over the native library, XmppService), against a local
// server it starts itself:
//  - end-to-end latency of one message between two signed-in accounts;
//  - history sync of an archive of OSTREL_BENCH_HISTORY messages (10000)
//    into an empty store, beside its two bounds in the same run: the rate at
//    which the server hands the archive to a bare client that only reads the
//    pages, and the rate at which the app's decryption on every core can
//    take the same messages; the sync also reports the event loop's longest
//    stall;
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
#include "vexal/plugins/mam/mam.h"
#include "vexal/plugins/mam/mam_fin.h"
#include "vexal/plugins/mam/mam_query.h"
#include "vexal/plugins/mam/rsm_set.h"
#include "vexal/stanza/iq.h"
#include "vexal/transport/transport.h"
#include "vexal/stanza/message.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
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

// Alice's messages to bob in the server's archive, sent once per run and
// read by the three history benchmarks below.
struct HistoryArchive {
    QString aliceJid;
    QString bobJid;
    int size = 0;
    bool filled = false;
    // What a bare client read: the encrypted bodies, for the decryption bound.
    QStringList ciphertexts;
};

HistoryArchive &historyArchive() {
    static HistoryArchive archive;
    if (archive.filled)
        return archive;
    archive.size = sizeFromEnvironment("OSTREL_BENCH_HISTORY", 10'000);
    archive.aliceJid = server->addUser(QStringLiteral("history-alice"), kPassword);
    archive.bobJid = server->addUser(QStringLiteral("history-bob"), kPassword);
    {
        // Bob publishes his key once and goes offline; alice fills his archive.
        Device bob(archive.bobJid);
        if (!bob.signIn())
            return archive;
    }
    Device alice(archive.aliceJid);
    if (!alice.signIn() || !runTask(alice.service->ensurePeerKey(archive.bobJid), 30s))
        return archive;
    // Sending only queues a message; the server's acknowledgements tell
    // when it has them all (an IQ would overtake the queue).
    int acknowledged = 0;
    const auto unsubscribe = alice.service->client()->addEventHandler(
        QStringLiteral("ackedStanza"), [&acknowledged](const std::any &) { ++acknowledged; });
    for (int i = 0; i < archive.size; ++i)
        runTask(alice.service->sendMessage(archive.bobJid, QStringLiteral("archived message %1 of the history").arg(i)),
                30s);
    archive.filled = runUntil([&] { return acknowledged >= archive.size; }, 900s);
    unsubscribe();
    return archive;
}

// The armoured message inside an archive result, or "" when there is none.
QString archivedCiphertext(const vexal::Message &message) {
    const vexal::XmlElement stanza = message.toXml();
    const vexal::XmlElement *result = stanza.firstChild(QStringLiteral("result"));
    const vexal::XmlElement *forwarded = result ? result->firstChild(QStringLiteral("forwarded")) : nullptr;
    const vexal::XmlElement *inner = forwarded ? forwarded->firstChild(QStringLiteral("message")) : nullptr;
    const vexal::XmlElement *openpgp = inner ? inner->firstChild(QStringLiteral("openpgp")) : nullptr;
    return openpgp ? openpgp->innerText().trimmed() : QString();
}

// Pages through the whole archive as the app does (pages of 50, each
// requested after the previous one's answer), doing nothing with the results.
QCoro::Task<bool> readAllPages(vexal::Vexal &client) {
    QString cursor;
    for (;;) {
        auto iq = std::make_shared<vexal::IQ>(true);
        iq->type = QStringLiteral("set");
        auto query = std::make_shared<vexal::MAMQuery>();
        vexal::RSMSet set;
        set.max = 50;
        if (!cursor.isEmpty())
            set.after = cursor;
        query->set = set;
        query->form = vexal::MAM::createFilter(std::nullopt, std::nullopt);
        query->flipPage = true;
        iq->payload = query;
        auto sending = vexal::IQ::send(iq, client.transport(), {}, {}, 8);
        const vexal::IQ answer = co_await std::move(sending);
        const auto fin = std::dynamic_pointer_cast<vexal::MAMFin>(answer.payload);
        if (answer.type != u"result" || !fin)
            co_return false;
        cursor = fin->set && fin->set->last ? *fin->set->last : QString();
        if (fin->complete || cursor.isEmpty())
            co_return true;
    }
}

// Upper bound one: how fast the server hands the archive to a client that
// only reads the pages.
void BM_HistoryPagesToABareClient(benchmark::State &state) {
    HistoryArchive &archive = historyArchive();
    if (!archive.filled) {
        state.SkipWithError("the archive could not be filled");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir folder;
        vexal::Vexal client(server->address(), folder.path(), archive.bobJid + QStringLiteral("/pages"), nullptr,
                            kPassword);
        bool negotiated = false;
        std::vector<std::shared_ptr<vexal::Message>> results;
        results.reserve(std::size_t(archive.size));
        client.addEventHandler(QStringLiteral("streamNegotiated"), [&](const std::any &) { negotiated = true; });
        client.addEventHandler(QStringLiteral("message"), [&](const std::any &data) {
            if (const auto *message = std::any_cast<std::shared_ptr<vexal::Message>>(&data))
                results.push_back(*message);
        });
        client.connect();
        if (!runUntil([&] { return negotiated; }, 20s)) {
            state.SkipWithError("sign-in failed");
            break;
        }
        const auto start = Clock::now();
        const auto paging = runTask(readAllPages(client), 600s);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (!paging || int(results.size()) < archive.size) {
            state.SkipWithError("the archive did not arrive");
            break;
        }
        state.SetIterationTime(elapsed.count());
        state.counters["messages_per_s"] = double(results.size()) / elapsed.count();
        state.counters["total_s"] = elapsed.count();
        archive.ciphertexts.clear();
        for (const auto &message : results)
            if (QString text = archivedCiphertext(*message); !text.isEmpty())
                archive.ciphertexts.push_back(std::move(text));
        runTask(client.disconnect(), 10s);
    }
}
BENCHMARK(BM_HistoryPagesToABareClient)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Upper bound two: how fast the app's OpenPGP service decrypts the same
// messages with every core at work (all of them started at once).
void BM_HistoryDecryptionOnAllCores(benchmark::State &state) {
    const HistoryArchive &archive = historyArchive();
    if (archive.ciphertexts.size() < qsizetype(archive.size)) {
        state.SkipWithError("run after the bare client's pages");
        return;
    }
    Device bob(archive.bobJid);
    if (!bob.signIn() || !runTask(bob.service->ensurePeerKey(archive.aliceJid), 30s)) {
        state.SkipWithError("sign-in failed");
        return;
    }
    for (auto _ : state) {
        int decrypted = 0;
        int failed = 0;
        const auto start = Clock::now();
        for (const QString &ciphertext : archive.ciphertexts)
            [](ostrel::OpenPgpService &pgp, QString ciphertext, QString signer, int &decrypted,
               int &failed) -> QCoro::Task<> {
                auto decrypting = pgp.decryptFrom(ciphertext, signer);
                ++((co_await std::move(decrypting)) ? decrypted : failed);
            }(*bob.pgp, ciphertext, archive.aliceJid, decrypted, failed);
        runUntil([&] { return decrypted + failed >= archive.ciphertexts.size(); }, 600s);
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        if (failed > 0 || decrypted < archive.ciphertexts.size()) {
            state.SkipWithError("a message did not decrypt");
            break;
        }
        state.SetIterationTime(elapsed.count());
        state.counters["messages_per_s"] = double(decrypted) / elapsed.count();
        state.counters["total_s"] = elapsed.count();
    }
}
BENCHMARK(BM_HistoryDecryptionOnAllCores)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Counts the longest time the event loop went without running a 1 ms timer.
class EventLoopStallWatch {
public:
    EventLoopStallWatch() {
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
            last_ = now;
        });
        tick_.start(1);
    }
    double longestMs() const { return longest_; }

private:
    QTimer tick_;
    Clock::time_point last_ = Clock::now();
    double longest_ = 0;
};

// The app's whole path: an empty store, the archive synced at sign-in.
void BM_HistorySync(benchmark::State &state) {
    const HistoryArchive &archive = historyArchive();
    if (!archive.filled) {
        state.SkipWithError("the archive could not be filled");
        return;
    }
    for (auto _ : state) {
        Device bob(archive.bobJid); // an empty store: the whole archive comes in
        int stored = 0;
        // Archive results are announced once they are in the store.
        const auto counting = bob.service->events().listen([&stored](const ostrel::XmppEvent &event) {
            if (event.type == ostrel::XmppEventType::message && event.fromArchive)
                ++stored;
        });
        const QString storeFile = bob.folder() + u'/' + ostrel::dbNameForJid(archive.bobJid) + QStringLiteral(".sqlite");
        const auto start = Clock::now();
        EventLoopStallWatch stalls;
        bob.start();
        // The sync proper starts with the first page: before it come the
        // sign-in and the own key's restore, which the bare client has not.
        std::optional<Clock::time_point> firstPage;
        const auto noticing = bob.service->client()->addEventHandler(QStringLiteral("message"), [&](const std::any &) {
            if (!firstPage)
                firstPage = Clock::now();
        });
        if (!runUntil([&] { return stored >= archive.size; }, 1800s)) {
            state.SkipWithError("the history did not arrive");
            break;
        }
        const auto end = Clock::now();
        noticing();
        if (storedCount(storeFile, archive.aliceJid) != archive.size) {
            state.SkipWithError("the store does not hold each message once");
            break;
        }
        const std::chrono::duration<double> elapsed = end - *firstPage;
        const std::chrono::duration<double> fromSignIn = end - start;
        state.SetIterationTime(elapsed.count());
        state.counters["messages_per_s"] = double(archive.size) / elapsed.count();
        state.counters["total_s"] = elapsed.count();
        state.counters["with_sign_in_s"] = fromSignIn.count();
        state.counters["longest_stall_ms"] = stalls.longestMs();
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
