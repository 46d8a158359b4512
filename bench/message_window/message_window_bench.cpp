// The open conversation's cost of one incoming message: the message is
// stored, the store's watch delivers, and the list the chat controller keeps
// is brought up to date. The conversation holds 20000 messages; next to it,
// what re-reading the whole conversation after every commit cost.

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
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using ostrel::ChatDatabase;
using ostrel::ChatMessage;
using ostrel::testing::runTask;
using Clock = std::chrono::steady_clock;

constexpr int kConversationSize = 20'000;
constexpr qint64 kEpoch = 1'700'000'000'000;
const QString kName = QStringLiteral("ostrel_v2_window_example.org");
const QString kPeer = QStringLiteral("long@example.org");

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A store file in a directory of its own.
struct StoreCopy {
    std::unique_ptr<QTemporaryDir> directory = std::make_unique<QTemporaryDir>();
    QString file() const { return directory->filePath(kName + QStringLiteral(".sqlite")); }
};

// A store holding one conversation of kConversationSize messages, built once;
// every benchmark works on a copy of it, so each starts at that size.
class LongConversation {
public:
    static LongConversation &instance() {
        static LongConversation conversation;
        return conversation;
    }

    StoreCopy copy() const {
        StoreCopy copy;
        QFile::copy(seeded_.file(), copy.file());
        return copy;
    }
    std::unique_ptr<ChatDatabase> open(const StoreCopy &copy) const {
        return runTask(ChatDatabase::open(copy.directory->path(), kName, secrets_));
    }

    ChatMessage nextIncoming() {
        ++sequence_;
        ChatMessage m;
        m.chatJid = kPeer;
        m.localId = QStringLiteral("incoming-%1").arg(sequence_);
        m.fromJid = kPeer;
        m.toJid = QStringLiteral("me@example.org");
        m.body = QStringLiteral("a message of ordinary length, %1").arg(sequence_);
        m.timestamp = kEpoch + kConversationSize + sequence_;
        m.deliveryStatus = ChatMessage::kDelivered;
        return m;
    }

private:
    LongConversation() {
        ostrel::SqliteDatabase db(seeded_.file());
        ostrel::ChatStoreSchema::upgrade(db);
        db.execute("PRAGMA journal_mode = WAL");
        db.execute("BEGIN");
        auto &insert = db.statement("INSERT INTO ChatMessage (chatJid, localId, stanzaId, fromJid, toJid, body,"
                                    " timestamp, isOutgoing, deliveryStatus, isRead) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,1,1)");
        for (int i = 0; i < kConversationSize; ++i) {
            const bool outgoing = i % 3 == 0;
            insert.bind(1, kPeer);
            insert.bind(2, QStringLiteral("seed-%1").arg(i));
            insert.bind(3, QStringLiteral("srv-%1").arg(i));
            insert.bind(4, outgoing ? QStringLiteral("me@example.org") : kPeer);
            insert.bind(5, outgoing ? kPeer : QStringLiteral("me@example.org"));
            insert.bind(6, QStringLiteral("seed message number %1 with some text in it").arg(i));
            insert.bind(7, kEpoch + i);
            insert.bind(8, outgoing);
            insert.run();
            insert.reset();
        }
        auto &session = db.statement("INSERT INTO ChatSession (remoteJid, displayName, lastActivityAt, lastMessage)"
                                     " VALUES (?1, 'long', ?2, 'preview')");
        session.bind(1, kPeer);
        session.bind(2, kEpoch + kConversationSize);
        session.run();
        session.reset();
        db.execute("COMMIT");
        // A single file to copy: the log folded back into it.
        db.execute("PRAGMA journal_mode = DELETE");
    }

    StoreCopy seeded_;
    std::shared_ptr<ostrel::InMemorySecureStore> secrets_ = std::make_shared<ostrel::InMemorySecureStore>();
    qint64 sequence_ = 0;
};

void reportPercentiles(benchmark::State &state, std::vector<double> times) {
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["p50_ms"] = times[times.size() / 2];
    state.counters["p99_ms"] = times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

// The open conversation's window: the store reads the new message alone and
// delivers it; the controller's list takes it in (and lets its oldest go).
void BM_IncomingMessage_Window(benchmark::State &state) {
    auto &conversation = LongConversation::instance();
    const StoreCopy store = conversation.copy();
    auto db = conversation.open(store);
    QEventLoop loop;
    QList<ChatMessage> shown;
    qsizetype carried = 0;
    ostrel::MessageWindowWatch watch =
        db->watchMessages(kPeer, ChatDatabase::kMessagePageLimit, [&](const ostrel::MessageWindowChange &change) {
            carried = change.upserted.size() + change.removedIds.size();
            change.applyTo(shown);
            loop.quit();
        });
    loop.exec();
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto storing = db->upsertMessage(conversation.nextIncoming());
        loop.exec();
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
        runTask(std::move(storing));
    }
    reportPercentiles(state, std::move(times));
    state.counters["delivered_messages"] = double(carried);
    state.counters["list_size"] = double(shown.size());
}
// Few enough that the conversation stays near its size.
BENCHMARK(BM_IncomingMessage_Window)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

// What a watch of the whole conversation paid: the message stored, then every
// visible message of the conversation read again on the same connection (the
// hops between threads left out, which only flatters it).
void BM_IncomingMessage_WholeConversationReread(benchmark::State &state) {
    auto &conversation = LongConversation::instance();
    const StoreCopy copy = conversation.copy();
    auto store = ostrel::ChatStore::open(copy.file());
    qsizetype carried = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        store->upsertMessage(conversation.nextIncoming());
        const QList<ChatMessage> all = store->messages(kPeer, std::nullopt);
        const double elapsed = millisecondsSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        times.push_back(elapsed);
        carried = all.size();
    }
    reportPercentiles(state, std::move(times));
    state.counters["delivered_messages"] = double(carried);
}
BENCHMARK(BM_IncomingMessage_WholeConversationReread)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    vexal::Log quiet([](std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    LongConversation::instance();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
