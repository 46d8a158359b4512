/*
 * Times building a vexal::JabberID from text, one address per iteration, through the constructor
 * and through unvalidated(). Two benchmarks walk the same mixed list, so their averages can be
 * compared; the other two keep one ASCII and one Cyrillic address fixed, which shows the cost by
 * script.
 */
#include "vexal/jid/jabber_id.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// A mix of the addresses a client sees: plain ASCII accounts and resources,
// Cyrillic localparts and resources, bare domains.
const QStringList &addressMix() {
    // Built on the first call, before the timed loops start, and kept for the process. Changing an
    // entry shifts the averages of both benchmarks that walk the list.
    static const QStringList addresses{
        QStringLiteral("alice@example.com"),
        QStringLiteral("Bob.Smith@Chat.Example.org/Laptop-42"),
        QStringLiteral("conference.example.net"),
        QStringLiteral("support@example.com/ostrel.3f9a1c2e"),
        QString::fromUtf8("наталья@пример.рф"),
        QString::fromUtf8("Дмитрий.Иванов@example.ru/Рабочий стол"),
        QString::fromUtf8("ёлка@example.com/телефон"),
        QStringLiteral("x@192.168.1.20/desk"),
    };
    return addresses;
}

void BM_JabberIDParse(benchmark::State &state) {
    const auto &addresses = addressMix();
    qsizetype i = 0;
    for (auto _ : state) {
        vexal::JabberID jid(addresses[i]);
        benchmark::DoNotOptimize(jid);
        // With eight addresses, index 7 is followed by 0. This step is timed too, as a small
        // constant share.
        i = (i + 1) % addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JabberIDParse);

void BM_JabberIDParseAscii(benchmark::State &state) {
    const QString address = QStringLiteral("Bob.Smith@Chat.Example.org/Laptop-42");
    for (auto _ : state) {
        vexal::JabberID jid(address);
        benchmark::DoNotOptimize(jid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JabberIDParseAscii);

void BM_JabberIDParseCyrillic(benchmark::State &state) {
    // Decoded from UTF-8 once, outside the loop, so only the parse is timed.
    const QString address = QString::fromUtf8("Дмитрий.Иванов@example.ru/Рабочий стол");
    for (auto _ : state) {
        vexal::JabberID jid(address);
        benchmark::DoNotOptimize(jid);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JabberIDParseCyrillic);

// Split without preparing, as every received stanza's addresses are.
void BM_JabberIDUnvalidated(benchmark::State &state) {
    const auto &addresses = addressMix();
    qsizetype i = 0;
    for (auto _ : state) {
        auto jid = vexal::JabberID::unvalidated(addresses[i]);
        benchmark::DoNotOptimize(jid);
        i = (i + 1) % addresses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JabberIDUnvalidated);

} // namespace

BENCHMARK_MAIN();
