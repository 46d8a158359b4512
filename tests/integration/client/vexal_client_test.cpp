/*
 * Runs the Vexal client against the local test server with newly registered accounts, covering
 * sign-in, refused passwords, messages, IQ requests and stream resumption. An Account joins a
 * client to a log of the events it emits, and the tests connect, wait for an entry in that log and
 * then inspect the client. Tests with two accounts give each its own data folder. The resumption
 * test instead reuses one user and one folder, because the stored stream state is what it checks.
 */
#include "vexal/client/vexal.h"

#include "test_server.h"
#include "wait_until.h"

#include "vexal/client/session.h"
#include "vexal/handler/handler.h"
#include "vexal/handler/router.h"
#include "vexal/plugins/disco/disco_information.h"
#include "vexal/stanza/iq.h"
#include "vexal/stanza/message.h"
#include "vexal/stanza/node.h"
#include "vexal/transport/transport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vexal {
namespace {

using ostrel::testing::runFor;
using ostrel::testing::runTask;
using ostrel::testing::TestServer;
using ostrel::testing::waitUntil;

const QString kPassword = QStringLiteral("integration-password");

// One account on the local server with a client and a record of its events.
class Account {
public:
    // newUser() registers accounts with kPassword, so the default signs in and another password
    // makes the server refuse.
    Account(const QString &host, const QString &folder, const QString &user, const QString &password = kPassword,
            const QString &resource = QStringLiteral("test"))
        : bareJid(user + u'@' + host) {
        client = std::make_unique<Vexal>(TestServer::address(host), folder, bareJid + u'/' + resource, nullptr, password);
        for (const auto *name : {"streamNegotiated", "startSession", "failedAuthentication", "message", "state"}) {
            const QString event = QString::fromUtf8(name);
            // The handler keeps a pointer to this Account, so the object has to stay where it was
            // built while its client lives.
            client->addEventHandler(event, [this, event](const std::any &data) {
                events.append(event);
                // This form of any_cast throws on a type mismatch, so the payload must be exactly
                // a shared_ptr<Message>, and a QString for the failure below.
                if (event == u"message")
                    messages.push_back(std::any_cast<std::shared_ptr<Message>>(data));
                if (event == u"failedAuthentication")
                    failures.append(std::any_cast<QString>(data));
            });
        }
    }

    // The log is cumulative: a second sign-in on the same Account has to clear events first, or
    // the earlier "streamNegotiated" ends the wait at once.
    void signIn() {
        client->connect();
        waitUntil([this] { return events.contains(QStringLiteral("streamNegotiated")); }, std::chrono::seconds(15));
    }

    QString bareJid;
    std::unique_ptr<Vexal> client;
    QStringList events;
    QStringList failures;
    std::vector<std::shared_ptr<Message>> messages;
};

class VexalClientTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("VEXAL_TEST_NATIVE", "1");
        qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    }

    // Returns only the local part; Account adds the host again, so both calls must be given the
    // same one.
    QString newUser(const QString &host) {
        const QString user = TestServer::uniqueUser(QStringLiteral("vexal"));
        TestServer::addUser(user + u'@' + host, kPassword);
        return user;
    }

    QTemporaryDir folder;
};

TEST_F(VexalClientTest, SignsInWithTheStrongestMechanismTheServerOffers) {
    struct Case {
        QString host;
        QString mechanism;
    };
    // The expected mechanism differs by virtual host, so a client that settled on one fixed
    // mechanism would fail at least two of the three cases.
    for (const Case &entry : {Case{QStringLiteral("localhost"), QStringLiteral("SCRAM-SHA-1")},
                              Case{QStringLiteral("sha256.localhost"), QStringLiteral("SCRAM-SHA-256")},
                              Case{QStringLiteral("plain.localhost"), QStringLiteral("PLAIN")}}) {
        SCOPED_TRACE(entry.host.toStdString());
        // A new folder for each host keeps one round's stored state out of the next.
        QTemporaryDir data;
        Account account(entry.host, data.path(), newUser(entry.host));
        account.signIn();
        EXPECT_EQ(account.client->authenticationMechanism(), entry.mechanism);
        // Ends the test here if no resource was bound, since the next line dereferences the value.
        ASSERT_TRUE(account.client->session()->boundJid());
        EXPECT_EQ(account.client->session()->boundJid()->bare(), account.bareJid);
        EXPECT_TRUE(account.client->transport().sessionStarted());
    }
}

TEST_F(VexalClientTest, AWrongPasswordFailsEveryMechanismAndStaysDown) {
    Account account(QStringLiteral("localhost"), folder.path(), newUser(QStringLiteral("localhost")),
                    QStringLiteral("not the password"));
    account.client->connect();
    waitUntil([&] { return account.failures.size() >= 2; }, std::chrono::seconds(15));
    // Two failures satisfy the wait above, so this pause gives a third one, or a late success,
    // time to show before the checks.
    runFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(account.events.contains(QStringLiteral("streamNegotiated")));
    // SCRAM-SHA-1 first, then PLAIN, then the final failure.
    EXPECT_EQ(account.failures.size(), 2);
}

TEST_F(VexalClientTest, TwoAccountsExchangeAMessage) {
    const QString host = QStringLiteral("localhost");
    QTemporaryDir otherFolder;
    Account alice(host, folder.path(), newUser(host));
    Account bob(host, otherFolder.path(), newUser(host));
    alice.signIn();
    bob.signIn();
    // Initial presence makes bob's resource available on the server. Nothing here confirms that it
    // was processed, hence the short pause before alice writes.
    bob.client->transport().sendRaw(QStringLiteral("<presence/>"));
    runFor(std::chrono::milliseconds(200));

    auto message = std::make_shared<Message>(QStringLiteral("hello from alice"));
    message->type = QStringLiteral("chat");
    // "/test" is the default resource of Account, so this full address picks out bob's client.
    message->to = JabberID(bob.bareJid + QStringLiteral("/test"));
    alice.client->send(message);
    waitUntil([&] { return !bob.messages.empty(); }, std::chrono::seconds(10));
    EXPECT_EQ(bob.messages.front()->body, u"hello from alice");
    EXPECT_EQ(bob.messages.front()->from->bare(), alice.bareJid);
}

TEST_F(VexalClientTest, AnIqToTheServerIsAnsweredAndAnUnhandledOneGetsFeatureNotImplemented) {
    const QString host = QStringLiteral("localhost");
    QTemporaryDir otherFolder;
    Account alice(host, folder.path(), newUser(host));
    Account bob(host, otherFolder.path(), newUser(host));
    alice.signIn();
    bob.signIn();

    auto disco = std::make_shared<IQ>(true);
    disco->type = QStringLiteral("get");
    disco->to = JabberID(host);
    disco->payload = std::make_shared<DiscoInformation>();
    const IQ answer = runTask(IQ::send(disco, alice.client->transport()));
    EXPECT_EQ(answer.type, u"result");

    auto unknown = std::make_shared<IQ>(true);
    unknown->type = QStringLiteral("get");
    // The full address makes the server pass the request on to bob's client; for a bare one the
    // server would answer on the account's behalf.
    unknown->to = *bob.client->session()->boundJid();
    unknown->any = std::make_shared<Node>(QStringLiteral("query"));
    // No handler is meant to match this namespace, so the error alice gets back is the reply to a
    // request nobody took.
    unknown->any->attributes.push_back({QStringLiteral("xmlns"), QStringLiteral("urn:example:nobody-handles-this")});
    const IQ refused = runTask(IQ::send(unknown, alice.client->transport()));
    EXPECT_EQ(refused.type, u"error");
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->reason, u"feature-not-implemented");
}

TEST_F(VexalClientTest, ResumesAfterTheConnectionDropsAndFromAnotherClientOverTheSameFolder) {
    const QString host = QStringLiteral("localhost");
    const QString user = newUser(host);
    {
        Account account(host, folder.path(), user);
        account.signIn();
        const QString boundJid = account.client->session()->boundJid()->full();

        // The socket goes away without a goodbye; the same client resumes.
        account.client->transport().connection().tearDownNative();
        // The disconnected state is emitted by hand right after the teardown, so that the client's
        // handlers see the loss before the next connect.
        account.client->transport().emit(QStringLiteral("state"), TransportState::disconnected);
        // Drops the first sign-in's entries, so the wait and the "startSession" check below can be
        // met only by the second connection.
        account.events.clear();
        account.signIn();
        EXPECT_TRUE(account.events.contains(QStringLiteral("startSession")));
        EXPECT_FALSE(account.client->session()->boundJid()) << "a resumed stream binds no resource";
        // Again no goodbye, so the server still holds the stream when this scope destroys the
        // client and the next one opens the folder.
        account.client->transport().connection().tearDownNative();
        runFor(std::chrono::milliseconds(200));
    }
    // A new client object over the same data folder resumes from what was stored.
    Account again(host, folder.path(), user);
    again.signIn();
    // An empty bound address tells resumption from a new sign-in: a fresh session would have had
    // to bind a resource, as in the sign-in test.
    EXPECT_FALSE(again.client->session()->boundJid());
    EXPECT_TRUE(again.client->transport().sessionStarted());
}

} // namespace
} // namespace vexal
