/*
 * Sends messages between complete messaging services through the local test server and checks what
 * ends up in each account's database. A ServiceAccount holds one device: a store, a data folder
 * and the service working on them. Text goes from one service through the server into the other's
 * store, receipts come back the same way, and requestHistory() replays the server's archive.
 * Because delivery is asynchronous, the tests poll the stores or a list of collected events before
 * they assert. Each test disconnects its services before the accounts are destroyed.
 */
#include "../../app/data/network/xmpp_service_test_support.h"
#include "test_server.h"
#include "wait_until.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using namespace std::chrono_literals;
using testing::FakeMessageCrypto;
using testing::runTask;
using testing::TestServer;
using testing::waitUntil;

const QString kPassword = QStringLiteral("service-password");

// One signed-in account: its own store, data folder and messaging service.
// Encryption is off (no native OpenPGP library in this process).
struct ServiceAccount {
    // A second ServiceAccount for the same user gets its own folder, database and secure store, so
    // it behaves as another device that shares only the server's account.
    explicit ServiceAccount(const QString &user) : bareJid(user + QStringLiteral("@localhost")) {
        // For a second device the account is already there, and this call repeats with the same
        // password.
        TestServer::addUser(bareJid, kPassword);
        db = runTask(ChatDatabase::open(folder.path(), dbNameForJid(bareJid), std::make_shared<InMemorySecureStore>()));
        // The service is built on *db, so the database has to be opened first.
        service = std::make_unique<XmppService>(*db, TestServer::address(), folder.path(), bareJid, std::nullopt,
                                                crypto, kPassword);
    }

    void signIn() {
        service->connect();
        waitUntil([this] { return service->isSessionReady(); }, 20s);
    }

    QString bareJid;
    // Members are destroyed in reverse order: service goes first, while the database, crypto and
    // folder it was given still exist.
    QTemporaryDir folder;
    FakeMessageCrypto crypto;
    std::unique_ptr<ChatDatabase> db;
    std::unique_ptr<XmppService> service;
};

class XmppServiceExchangeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("VEXAL_TEST_NATIVE", "1");
        qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    }
};

TEST_F(XmppServiceExchangeTest, AMessageArrivesOnceAndComesBackDelivered) {
    ServiceAccount alice(TestServer::uniqueUser(QStringLiteral("alice")));
    ServiceAccount bob(TestServer::uniqueUser(QStringLiteral("bob")));
    alice.signIn();
    bob.signIn();

    // The angle brackets and the ampersand are XML syntax, so the body survives only if it is
    // escaped on sending and unescaped on arrival.
    const auto sent = runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("hello <bob> & co")));
    // The returned message is a snapshot from the time of sending. Later changes of status have to
    // be read from alice's database, as the wait further down does.
    EXPECT_EQ(sent.deliveryStatus, ChatMessage::kPending);

    waitUntil([&] { return !runTask(bob.db->getMessages(alice.bareJid)).isEmpty(); }, 15s);
    const auto received = runTask(bob.db->getMessages(alice.bareJid));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.front().body, QStringLiteral("hello <bob> & co"));
    // Both stores hold the message under the id alice's side gave it.
    EXPECT_EQ(received.front().localId, sent.localId);
    EXPECT_FALSE(received.front().isOutgoing);

    // Bob's receipt raises alice's copy.
    waitUntil([&] {
        const auto stored = runTask(alice.db->getByLocalId(sent.localId));
        // Compares with >= so that a status ranked above delivered also ends the wait.
        return stored && stored->deliveryStatus >= ChatMessage::kDelivered;
    }, 15s);

    runTask(alice.service->disconnect());
    runTask(bob.service->disconnect());
}

TEST_F(XmppServiceExchangeTest, ADeletedConversationStaysDeletedAfterAFullArchiveSync) {
    ServiceAccount alice(TestServer::uniqueUser(QStringLiteral("alice")));
    ServiceAccount bob(TestServer::uniqueUser(QStringLiteral("bob")));
    alice.signIn();
    bob.signIn();
    std::vector<XmppEvent> archived;
    // Collects only messages replayed from the archive; live deliveries are left out, so the list
    // shows what a sync really brought back.
    auto listening = bob.service->events().listen([&](const XmppEvent &event) {
        if (event.type == XmppEventType::message && event.fromArchive)
            archived.push_back(event);
    });
    // Reads the store anew on each call, so it can be polled inside waitUntil.
    const auto bodies = [&] {
        QStringList out;
        for (const ChatMessage &m : runTask(bob.db->getMessages(alice.bareJid)))
            out.append(m.body);
        return out;
    };

    runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("before")));
    waitUntil([&] { return !bodies().isEmpty(); }, 15s);
    runTask(bob.service->deleteConversation(alice.bareJid));
    // Deleting has to remove the conversation's own entry, not just its messages.
    ASSERT_FALSE(runTask(bob.db->getSession(alice.bareJid)));

    // The server keeps the archive; the whole of it comes back on a full sync.
    archived.clear();
    runTask(bob.service->requestHistory(), 30s);
    // Waits until the deleted message has come back from the server. Without this the two checks
    // below would also pass if the sync had delivered nothing.
    waitUntil([&] { return !archived.empty(); }, 15s);
    EXPECT_FALSE(runTask(bob.db->getSession(alice.bareJid)));
    EXPECT_TRUE(bodies().isEmpty());

    // A new message starts the conversation again, and the old one stays out.
    runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("after")));
    waitUntil([&] { return !bodies().isEmpty(); }, 15s);
    archived.clear();
    runTask(bob.service->requestHistory(), 30s);
    // The archive now holds "before" and "after", so two events mean both were replayed, and the
    // store must still show just the second.
    waitUntil([&] { return archived.size() >= 2; }, 15s);
    EXPECT_EQ(bodies(), QStringList{QStringLiteral("after")});
    // The conversation's preview must come from the new message too, not from the replayed old
    // one.
    EXPECT_EQ(runTask(bob.db->getSession(alice.bareJid))->lastMessage, QStringLiteral("after"));

    runTask(alice.service->disconnect());
    runTask(bob.service->disconnect());
}

TEST_F(XmppServiceExchangeTest, ACorrectionAndARetractionAreKeptInTheArchiveForOtherDevices) {
    ServiceAccount alice(TestServer::uniqueUser(QStringLiteral("alice")));
    const QString bobUser = TestServer::uniqueUser(QStringLiteral("bob"));
    ServiceAccount bob(bobUser);
    alice.signIn();
    bob.signIn();
    const auto bodies = [&] {
        QStringList out;
        for (const ChatMessage &m : runTask(bob.db->getMessages(alice.bareJid)))
            out.append(m.body);
        return out;
    };

    const ChatMessage first = runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("first")));
    const ChatMessage second = runTask(alice.service->sendMessage(bob.bareJid, QStringLiteral("second")));
    waitUntil([&] { return bodies().size() == 2; }, 15s);
    runTask(alice.service->editMessage(bob.bareJid, QStringLiteral("first, corrected"), first.localId, first.localId));
    // Passes alice's stored copy as it is now, not the snapshot that sendMessage returned.
    runTask(alice.service->deleteMessage(bob.bareJid, *runTask(alice.db->getByLocalId(second.localId))));
    // One comparison covers both changes: the first body is replaced and the second message is
    // gone.
    waitUntil([&] { return bodies() == QStringList{QStringLiteral("first, corrected")}; }, 15s);

    // Another device of bob's, never online before, finds both in the server's archive.
    ServiceAccount laptop(bobUser);
    std::vector<XmppEvent> archived;
    // Listens before the laptop signs in, so archived events that arrive during sign-in are
    // recorded as well.
    auto listening = laptop.service->events().listen([&](const XmppEvent &event) {
        if (event.fromArchive)
            archived.push_back(event);
    });
    const auto archivedAs = [&](XmppEventType type, const QString &stanzaId) {
        // A retraction is looked up by the id of the message it removes, here second.localId.
        return std::any_of(archived.cbegin(), archived.cend(), [&](const XmppEvent &event) {
            return event.type == type && event.stanzaId == stanzaId;
        });
    };
    laptop.signIn();
    runTask(laptop.service->requestHistory(), 30s);
    waitUntil([&] { return archivedAs(XmppEventType::retracted, second.localId); }, 15s);
    // How the correction is applied depends on whether its target came first.
    EXPECT_TRUE(std::any_of(archived.cbegin(), archived.cend(), [](const XmppEvent &event) {
        // Looks at the body alone, so the correction counts whichever event type or id it arrives
        // with.
        return event.body == u"first, corrected";
    }));

    runTask(alice.service->disconnect());
    runTask(bob.service->disconnect());
    runTask(laptop.service->disconnect());
}

} // namespace
} // namespace ostrel
