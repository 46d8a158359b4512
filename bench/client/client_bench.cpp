// The client against a local server (started by the benchmark itself):
//  - connect() to "streamNegotiated" for a new sign-in (SASL, bind, enable);
//  - inbound messages per second and CPU time per 1,000 messages while
//    another process floods the account with messages.
//
//   client_bench [--flood_count=N] [benchmark flags]
#include "bench_server.h"
#include "run_until.h"

#include "vexal/client/vexal.h"
#include "vexal/log/log.h"
#include "vexal/performance/rate_limiter.h"
#include "vexal/transport/transport.h"
#include "vexal/jid/jabber_id.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/presence.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::runUntil;
using Clock = std::chrono::steady_clock;

const QString kPassword = QStringLiteral("bench-password");
BenchServer *server = nullptr;
int floodCount = 10000;

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One signed-in account with counters of what it received.
class Account {
public:
    Account(const QString &bareJid, const QString &password)
        : client_(std::make_unique<vexal::Vexal>(server->address(), folder_.path(),
                                                 bareJid + QStringLiteral("/bench"), nullptr, password)) {
        client_->addEventHandler(QStringLiteral("streamNegotiated"), [this](const std::any &) { negotiated = true; });
        client_->addEventHandler(QStringLiteral("ackedStanza"), [this](const std::any &) { ++acked; });
        client_->addEventHandler(QStringLiteral("message"), [this](const std::any &) {
            if (messages++ == 0)
                firstMessage = Clock::now();
            lastMessage = Clock::now();
        });
    }

    bool signIn() {
        client_->connect();
        return runUntil([this] { return negotiated; }, std::chrono::seconds(20));
    }

    void signOut() {
        bool done = false;
        [](vexal::Vexal &client, bool &done) -> QCoro::Task<void> {
            co_await client.disconnect();
            done = true;
        }(*client_, done);
        runUntil([&] { return done; }, std::chrono::seconds(10));
    }

    vexal::Vexal &client() { return *client_; }

    bool negotiated = false;
    int acked = 0;
    int messages = 0;
    Clock::time_point firstMessage;
    Clock::time_point lastMessage;

private:
    QTemporaryDir folder_;
    std::unique_ptr<vexal::Vexal> client_;
};

double percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

void BM_ConnectToStreamNegotiated(benchmark::State &state) {
    const QString jid = server->addUser(QStringLiteral("signin"), kPassword);
    std::vector<double> millis;
    for (auto _ : state) {
        Account account(jid, kPassword); // a new folder each time: no stored stream to resume
        const auto start = Clock::now();
        if (!account.signIn()) {
            state.SkipWithError("sign-in did not finish");
            break;
        }
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        state.SetIterationTime(elapsed.count());
        millis.push_back(elapsed.count() * 1000);
        state.PauseTiming();
        account.signOut();
        state.ResumeTiming();
    }
    state.counters["median_ms"] = percentile(millis, 0.5);
    state.counters["p90_ms"] = percentile(millis, 0.9);
}
BENCHMARK(BM_ConnectToStreamNegotiated)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_InboundFlood(benchmark::State &state) {
    const QString receiverJid = server->addUser(QStringLiteral("receiver"), kPassword);
    const QString senderJid = server->addUser(QStringLiteral("sender"), kPassword);
    for (auto _ : state) {
        Account receiver(receiverJid, kPassword);
        if (!receiver.signIn()) {
            state.SkipWithError("the receiver could not sign in");
            break;
        }
        // Available: the server routes messages for the bare JID to this resource.
        receiver.client().send(std::make_shared<vexal::Presence>());
        // The sender runs in its own process so that its work is not counted here.
        QProcess sender;
        sender.setProcessChannelMode(QProcess::ForwardedChannels);
        sender.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--send-flood"), senderJid, receiverJid, QString::number(floodCount)});
        const double cpuBefore = processCpuSeconds();
        const bool complete =
            runUntil([&] { return receiver.messages >= floodCount; }, std::chrono::seconds(300));
        const double cpu = processCpuSeconds() - cpuBefore;
        sender.waitForFinished(30000);
        if (!complete) {
            state.SkipWithError(QStringLiteral("%1 of %2 messages arrived").arg(receiver.messages).arg(floodCount).toUtf8().constData());
            break;
        }
        const std::chrono::duration<double> span = receiver.lastMessage - receiver.firstMessage;
        state.SetIterationTime(span.count());
        state.counters["messages_per_s"] = double(floodCount - 1) / span.count();
        state.counters["cpu_ms_per_1000"] = cpu * 1000.0 / (double(floodCount) / 1000.0);
        receiver.signOut();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * floodCount);
}
BENCHMARK(BM_InboundFlood)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The flooding side: signs in, sends `count` chat messages to `target` as
// fast as the client takes them and waits until the server acknowledged them.
int sendFlood(const QString &senderJid, const QString &target, int count) {
    Account sender(senderJid, kPassword);
    if (!sender.signIn())
        return 1;
    // A client paces its own output; the flood must test the receiver, not that pacing.
    sender.client().transport().rateLimiter().setEnabled(false);
    for (int i = 0; i < count; ++i) {
        auto message = std::make_shared<vexal::Message>(QStringLiteral("Flood message %1 — привет").arg(i));
        message->to = vexal::JabberID(target);
        message->type = QStringLiteral("chat");
        sender.client().send(message);
    }
    const bool acked = runUntil([&] { return sender.acked >= count; }, std::chrono::seconds(300));
    sender.signOut();
    return acked ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Diagnostics would cost more than the work measured: no sink, nothing written.
    vexal::Log quiet(vexal::Log::Sink{});
    if (argc == 5 && std::string_view(argv[1]) == "--send-flood")
        return sendFlood(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), std::atoi(argv[4]));

    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--flood_count="))
            floodCount = std::max(2, std::atoi(argv[i] + 14));
    benchmark::Initialize(&argc, argv);
    return runBenchmarksWithServer("client_bench", server);
}
