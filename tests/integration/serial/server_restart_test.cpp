#include "encrypted_account.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::EncryptedDevice;
using testing::runFor;
using testing::runTask;
using testing::TestServer;
using testing::waitUntil;

// Brings the server back even when the test fails half-way, so the tests
// after this one find it running.
class ServerOutage {
public:
    ServerOutage() { TestServer::stop(); }
    ~ServerOutage() {
        if (!ended_)
            TestServer::start();
    }
    void end() {
        TestServer::start();
        ended_ = true;
    }

private:
    bool ended_ = false;
};

// Messages written while the server is down wait in the store; after the
// restart the client reconnects on its growing schedule and sends each of
// them exactly once.
TEST(ServerRestartTest, PendingMessagesAreSentOnceAfterTheServerReturns) {
    qputenv("VEXAL_TEST_NATIVE", "1");
    qputenv("VEXAL_TEST_PGP", "1");
    qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    EncryptedDevice alice(EncryptedDevice::newAccount(QStringLiteral("alice")));
    EncryptedDevice bob(EncryptedDevice::newAccount(QStringLiteral("bob")));
    alice.signIn();
    bob.signIn();
    // Alice fetches bob's key while the server is up.
    ASSERT_TRUE(runTask(alice.service->ensurePeerKey(bob.bareJid), 30s));

    ServerOutage outage;
    waitUntil([&] { return !alice.service->isSessionReady(); }, 20s);
    QList<ChatMessage> pending;
    for (const auto *text : {"first while down", "second while down"})
        pending.append(runTask(alice.service->sendMessage(bob.bareJid, QString::fromUtf8(text)), 30s));
    for (const auto &message : pending)
        EXPECT_EQ(alice.stored(message.localId)->deliveryStatus, ChatMessage::kPending);
    runFor(3s);

    QElapsedTimer downtime;
    downtime.start();
    outage.end();
    waitUntil([&] { return bob.messagesWith(alice.bareJid).size() >= 2; }, 90s);
    runFor(3s); // a second flush would show up by now

    const auto received = bob.messagesWith(alice.bareJid);
    ASSERT_EQ(received.size(), 2);
    QStringList bodies;
    for (const auto &message : received)
        bodies.append(message.body);
    bodies.sort();
    EXPECT_EQ(bodies, (QStringList{QStringLiteral("first while down"), QStringLiteral("second while down")}));
    EXPECT_GE(alice.count(XmppEventType::reconnecting), 1);
    // Reconnect attempts back off: 2, 4, 8 ... seconds, so the two accounts
    // are back well within a minute of the restart.
    EXPECT_LT(downtime.elapsed(), 60000);
}

} // namespace
} // namespace ostrel
