#include "driver_process.h"
#include "exchange_check.h"
#include "fault_device.h"
#include "fault_proxy.h"
#include "fault_server.h"
#include "wait_until.h"

#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::DriverProcess;
using testing::FaultDevice;
using testing::FaultProxy;
using testing::FaultServer;
using testing::FaultTally;
using testing::runFor;
using testing::runTask;

constexpr int kBurst = 30;

// Brings the server back even when a test fails half-way through an outage.
class ServerOutage {
public:
    ServerOutage() { FaultServer::stop(); }
    ~ServerOutage() {
        if (!ended_)
            FaultServer::start();
    }
    void end() {
        FaultServer::start();
        ended_ = true;
    }

private:
    bool ended_ = false;
};

// Two clients exchange bursts of messages through a proxy that the test
// breaks; afterwards both stores must hold every message exactly once.
class FaultInjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VEXAL_TEST_NATIVE", "1");
        qputenv("VEXAL_TEST_PGP", "1");
        qputenv("SSL_CERT_FILE", FaultServer::caFile().toUtf8());
        const QByteArray given = qgetenv("OSTREL_FAULT_SEED");
        tally.seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
        random.seed(tally.seed);
        tally.scenario = QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::cout << "[faults] seed " << tally.seed << " (repeat with OSTREL_FAULT_SEED=" << tally.seed << ")"
                  << std::endl;
        proxy = std::make_unique<FaultProxy>(FaultServer::port());
    }

    void TearDown() override {
        std::cout << "[faults] " << FaultTally::header().toStdString() << '\n'
                  << "[faults] " << tally.row().toStdString() << std::endl;
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Polls every half second until `done` holds or `limit` passes.
    static bool settle(const std::function<bool()> &done, std::chrono::milliseconds limit = 150s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            runFor(500ms);
        }
        return true;
    }

    static int countDelivered(const QList<ChatMessage> &messages) {
        int n = 0;
        for (const auto &message : messages)
            n += message.isOutgoing && (message.deliveryStatus == ChatMessage::kDelivered
                                        || message.deliveryStatus == ChatMessage::kDisplayed);
        return n;
    }

    static int countIncoming(const QList<ChatMessage> &messages) {
        int n = 0;
        for (const auto &message : messages)
            n += !message.isOutgoing;
        return n;
    }

    // Both directions between two stores, added to the tally; fails the test
    // with every problem found.
    void check(const QString &a, const QList<ChatMessage> &aStore, const QStringList &aReported, const QString &b,
               const QList<ChatMessage> &bStore, const QStringList &bReported, bool tolerateUnconfirmed = false) {
        const auto forth =
            testing::compareDirection(a + QStringLiteral("→") + b, aStore, bStore, aReported, tolerateUnconfirmed);
        const auto back =
            testing::compareDirection(b + QStringLiteral("→") + a, bStore, aStore, bReported, tolerateUnconfirmed);
        tally.add(forth);
        tally.add(back);
        EXPECT_TRUE(forth.problems.isEmpty()) << "seed " << tally.seed << '\n'
                                              << forth.problems.join(u'\n').toStdString();
        EXPECT_TRUE(back.problems.isEmpty()) << "seed " << tally.seed << '\n'
                                             << back.problems.join(u'\n').toStdString();
    }

    // Alice and Bob in this process, both behind the proxy, with each other's keys.
    void signInPair() {
        alice = std::make_unique<FaultDevice>(FaultDevice::newAccount(QStringLiteral("alice")), proxy->address());
        bob = std::make_unique<FaultDevice>(FaultDevice::newAccount(QStringLiteral("bob")), proxy->address());
        alice->signIn();
        bob->signIn();
        ASSERT_TRUE(runTask(alice->service().ensurePeerKey(bob->bareJid), 30s));
        ASSERT_TRUE(runTask(bob->service().ensurePeerKey(alice->bareJid), 30s));
    }

    // Each sends kBurst messages to the other, interleaved and a few tens of
    // milliseconds apart; `faultAt` is called before the message of each index.
    void exchangeBurst(const std::function<void(int)> &faultAt) {
        for (int i = 0; i < kBurst; ++i) {
            faultAt(i);
            for (auto [from, to] : {std::pair{alice.get(), bob.get()}, std::pair{bob.get(), alice.get()}}) {
                const QString body = from->bareJid.section(u'@', 0, 0) + QStringLiteral("-%1-%2").arg(i).arg(random(), 0, 16);
                runTask(from->service().sendMessage(to->bareJid, body), 30s);
                (from == alice.get() ? aliceSent : bobSent).append(body);
            }
            runFor(std::chrono::milliseconds(between(10, 120)));
        }
    }

    void settleAndCheckPair() {
        const bool settled = settle([&] {
            const auto a = alice->messagesWith(bob->bareJid);
            const auto b = bob->messagesWith(alice->bareJid);
            return countDelivered(a) >= aliceSent.size() && countDelivered(b) >= bobSent.size()
                   && countIncoming(a) >= bobSent.size() && countIncoming(b) >= aliceSent.size();
        });
        EXPECT_TRUE(settled) << "the exchange did not settle; seed " << tally.seed;
        runFor(3s); // a late second copy would show by now
        check(QStringLiteral("alice"), alice->messagesWith(bob->bareJid), aliceSent, QStringLiteral("bob"),
              bob->messagesWith(alice->bareJid), bobSent);
    }

    FaultTally tally;
    std::mt19937 random;
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<FaultDevice> alice, bob;
    QStringList aliceSent, bobSent;
};

// The connection breaks in each way a network breaks it, while both send.
TEST_F(FaultInjectionTest, ConnectionCutsDuringBursts) {
    signInPair();
    ASSERT_FALSE(HasFatalFailure());
    // Four kinds of break, each twice, at distinct random points of the burst.
    std::vector<int> points;
    while (points.size() < 8) {
        const int at = between(1, kBurst - 2);
        if (std::find(points.begin(), points.end(), at) == points.end())
            points.push_back(at);
    }
    std::sort(points.begin(), points.end());
    int kind = between(0, 3);
    exchangeBurst([&](int index) {
        if (std::find(points.begin(), points.end(), index) == points.end())
            return;
        ++tally.cuts;
        switch (kind++ % 4) {
        case 0:
            std::cout << "[faults] drop every connection at " << index << std::endl;
            proxy->dropAll();
            break;
        case 1: {
            const int ms = between(1000, 3000);
            std::cout << "[faults] stall " << ms << " ms, then forward again, at " << index << std::endl;
            proxy->stall();
            QTimer::singleShot(ms, proxy.get(), [this] { proxy->resume(); });
            break;
        }
        case 2: {
            const int ms = between(500, 2000);
            std::cout << "[faults] stall " << ms << " ms, then drop, at " << index << std::endl;
            proxy->stall();
            QTimer::singleShot(ms, proxy.get(), [this] {
                proxy->dropAll();
                proxy->resume();
            });
            break;
        }
        default:
            std::cout << "[faults] close mid-frame at " << index << std::endl;
            proxy->closeMidFrame();
            break;
        }
    });
    proxy->resume();
    settleAndCheckPair();
}

// The server stops in the middle of a burst and comes back.
TEST_F(FaultInjectionTest, ServerRestartsDuringBursts) {
    signInPair();
    ASSERT_FALSE(HasFatalFailure());
    const int first = between(3, kBurst / 2 - 2);
    const int second = between(kBurst / 2 + 2, kBurst - 3);
    exchangeBurst([&](int index) {
        if (index != first && index != second)
            return;
        const int ms = between(300, 3000);
        std::cout << "[faults] server down for " << ms << " ms at " << index << std::endl;
        ServerOutage outage;
        ++tally.restarts;
        // Both go on writing while the server is away.
        for (auto [from, to] : {std::pair{alice.get(), bob.get()}, std::pair{bob.get(), alice.get()}}) {
            const QString body = from->bareJid.section(u'@', 0, 0) + QStringLiteral("-down-%1-%2").arg(index).arg(random(), 0, 16);
            runTask(from->service().sendMessage(to->bareJid, body), 30s);
            (from == alice.get() ? aliceSent : bobSent).append(body);
        }
        runFor(std::chrono::milliseconds(ms));
        outage.end();
    });
    settleAndCheckPair();
}

// Alice's client runs in a process of its own that the test can kill and stop.
class DriverFaultTest : public FaultInjectionTest {
protected:
    void SetUp() override {
        FaultInjectionTest::SetUp();
        aliceJid = FaultDevice::newAccount(QStringLiteral("alice"));
        bob = std::make_unique<FaultDevice>(FaultDevice::newAccount(QStringLiteral("bob")), proxy->address());
        driver = std::make_unique<DriverProcess>(folder.filePath(QStringLiteral("alice")), aliceJid,
                                                 QString::fromUtf8(FaultDevice::kPassword), bob->bareJid,
                                                 proxy->address());
        std::cout << "[faults] driver log: " << driver->logFile().toStdString() << std::endl;
        driver->start();
        driver->waitReady();
        bob->signIn();
        ASSERT_TRUE(runTask(bob->service().ensurePeerKey(aliceJid), 30s));
    }

    void TearDown() override {
        driver.reset();
        // The driver's folder and log stay for a look when the test failed
        // (or when OSTREL_FAULT_KEEP is set).
        folder.setAutoRemove(!HasFailure() && qEnvironmentVariableIsEmpty("OSTREL_FAULT_KEEP"));
        FaultInjectionTest::TearDown();
    }

    // Bob sends `count` messages to Alice, tens of milliseconds apart;
    // `afterEach` runs after each.
    void bobSends(int count, const QString &tag, const std::function<void()> &afterEach = {}) {
        for (int i = 0; i < count; ++i) {
            const QString body = QStringLiteral("bob-%1-%2-%3").arg(tag).arg(i).arg(random(), 0, 16);
            runTask(bob->service().sendMessage(aliceJid, body), 30s);
            bobSent.append(body);
            runFor(std::chrono::milliseconds(between(20, 150)));
            if (afterEach)
                afterEach();
        }
    }

    void waitForDriverSent(std::size_t count) {
        testing::waitUntil([&] { return driver->sent().size() >= count || !driver->running(); }, 60s);
    }

    // Waits until both sides have everything and every mark, stops the driver
    // and compares its store with Bob's. With `tolerateUnconfirmed`, Bob's
    // marks that stay pending although Alice has the message are counted,
    // not failed (see the kill scenario).
    void settleAndCheck(bool tolerateUnconfirmed = false) {
        const auto arrived = [&] {
            const auto status = driver->status();
            const auto b = bob->messagesWith(aliceJid);
            return status.pending == 0 && status.incoming >= bobSent.size() && countIncoming(b) >= status.outgoing;
        };
        const bool settled = settle([&] { return arrived() && countDelivered(bob->messagesWith(aliceJid)) >= bobSent.size(); },
                                    tolerateUnconfirmed ? 30s : 150s);
        if (tolerateUnconfirmed)
            EXPECT_TRUE(settled || settle(arrived, 120s)) << "the exchange did not settle; seed " << tally.seed;
        else
            EXPECT_TRUE(settled) << "the exchange did not settle; seed " << tally.seed;
        runFor(3s);
        driver->quit();
        QStringList reported;
        for (const auto &record : driver->sent())
            reported.append(record.body);
        // The driver's store, opened the way the app opens it, without connecting.
        auto stored = runTask(AccountStack::open(AccountStackSetup{
            .dataDir = folder.filePath(QStringLiteral("alice")),
            .credentials = {.jid = aliceJid, .password = QString::fromUtf8(FaultDevice::kPassword),
                            .host = proxy->address()},
            .secureStore = std::make_shared<InMemorySecureStore>()}));
        const auto aliceStore = testing::wholeConversation(stored->database(), bob->bareJid);
        stored.reset();
        check(QStringLiteral("alice"), aliceStore, reported, QStringLiteral("bob"), bob->messagesWith(aliceJid),
              bobSent, tolerateUnconfirmed);
    }

    QTemporaryDir folder;
    QString aliceJid;
    std::unique_ptr<DriverProcess> driver;
};

// Alice's client is killed in the middle of a burst, with messages still
// pending in its store, and started again on the same folder.
TEST_F(DriverFaultTest, ClientKilledDuringABurstAndStartedAgain) {
    ASSERT_FALSE(HasFatalFailure());
    for (int round = 0; round < 2; ++round) {
        const QString tag = QStringLiteral("r%1").arg(round);
        const std::size_t before = driver->sent().size();
        driver->send(kBurst, QStringLiteral("alice-") + tag, 40);
        const std::size_t killAt = before + between(3, kBurst - 5);
        // Bob writes all the while; the kill falls at a random message of
        // Alice's, in the middle of Bob's burst.
        bobSends(kBurst / 2, tag + QStringLiteral("a"), [&] {
            if (driver->running() && driver->sent().size() >= killAt) {
                std::cout << "[faults] SIGKILL after " << driver->sent().size() - before << " messages" << std::endl;
                driver->kill();
                ++tally.kills;
            }
        });
        if (driver->running()) {
            waitForDriverSent(killAt);
            std::cout << "[faults] SIGKILL after " << driver->sent().size() - before << " messages" << std::endl;
            driver->kill();
            ++tally.kills;
        }
        bobSends(between(2, 6), tag + QStringLiteral("dead"));
        driver->start();
        driver->waitReady();
        bobSends(kBurst / 2, tag + QStringLiteral("b"));
    }
    // Known gap, counted as "unconfirmed" until it is closed: the library
    // acknowledges a stanza to the server as soon as it has read it. Killed
    // before the app stored Bob's message and answered its receipt request,
    // Alice resumes without it, finds it in the archive on the history sync,
    // and answers no receipt for an archived message, so Bob's mark stays
    // pending until Bob's own next reconnection re-sends it. Lost, duplicated,
    // failed and changed messages still fail the test.
    settleAndCheck(true);
}

// Alice's machine sleeps: the client stops for longer than the server waits
// for an answer to its keep-alive, while Bob goes on writing; then it goes on.
TEST_F(DriverFaultTest, ClientSleepsLongerThanTheServerKeepAlive) {
    ASSERT_FALSE(HasFatalFailure());
    const int connectionsBefore = proxy->acceptedCount();
    driver->send(kBurst, QStringLiteral("alice-s"), 40);
    const int stopAt = between(3, kBurst - 5);
    waitForDriverSent(stopAt);
    driver->suspend();
    ++tally.stops;
    // The server asks for an ack after one read time-out and drops the
    // connection after the second; a few seconds more for good measure.
    const auto sleep = std::chrono::seconds(2 * FaultServer::kReadTimeoutSeconds + 4);
    std::cout << "[faults] SIGSTOP after " << stopAt << " messages for " << sleep.count() << " s" << std::endl;
    bobSends(kBurst / 2, QStringLiteral("asleep"));
    runFor(sleep);
    driver->resume();
    bobSends(kBurst / 2, QStringLiteral("awake"));
    // The server had dropped the sleeper: it came back on a new connection.
    EXPECT_TRUE(settle([&] { return proxy->acceptedCount() > connectionsBefore; }, 30s))
        << "the sleeping client was never dropped";
    tally.cuts += proxy->acceptedCount() - connectionsBefore;
    settleAndCheck();
}

// Alice's machine sleeps while Bob writes hundreds of messages: they pile up
// in the socket, the proxy and the server's queue for the dropped session,
// and all must arrive once when Alice wakes and resumes.
TEST_F(DriverFaultTest, ClientSleepsWhileThePeerWritesHundredsOfMessages) {
    ASSERT_FALSE(HasFatalFailure());
    driver->send(5, QStringLiteral("alice-before"), 40);
    waitForDriverSent(5);
    driver->suspend();
    ++tally.stops;
    // About as many as Prosody keeps unacknowledged for a session (500).
    constexpr int kOverflow = 520;
    std::cout << "[faults] SIGSTOP while Bob sends " << kOverflow << std::endl;
    const auto asleepSince = std::chrono::steady_clock::now();
    for (int i = 0; i < kOverflow; ++i) {
        const QString body = QStringLiteral("bob-flood-%1-%2").arg(i).arg(random(), 0, 16);
        runTask(bob->service().sendMessage(aliceJid, body), 30s);
        bobSent.append(body);
        if (i % 50 == 0)
            runFor(10ms);
    }
    const auto minimum = std::chrono::seconds(2 * FaultServer::kReadTimeoutSeconds + 4);
    const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asleepSince);
    if (slept < minimum)
        runFor(minimum - slept);
    driver->resume();
    driver->send(5, QStringLiteral("alice-after"), 40);
    // When the server's queue overflowed, the resumption is refused and Alice
    // finds Bob's messages in the archive: the same known gap as in the kill
    // scenario (no receipt for an archived message), counted as "unconfirmed".
    settleAndCheck(true);
}

} // namespace
} // namespace ostrel
