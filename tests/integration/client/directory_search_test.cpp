#include "data/network/directory_search.h"

#include "test_server.h"
#include "wait_until.h"

#include "vexal/client/vexal.h"
#include "vexal/stanza/iq.h"
#include "vexal/transport/transport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::runTask;
using testing::TestServer;
using testing::waitUntil;

const QString kPassword = QStringLiteral("directory-password");

struct Answer {
    QString to;
    QString request; // what was asked
    QString type;    // "result", "error" or "" for none
};

QCoro::Task<std::optional<vexal::XmlElement>> exchange(vexal::Transport *transport, QString xml,
                                                       std::vector<Answer> *answers, QString to) {
    Answer record{to, xml, {}};
    std::optional<vexal::XmlElement> reply;
    try {
        auto iq = std::make_shared<vexal::IQ>(vexal::IQ::fromString(xml));
        auto sending = vexal::IQ::send(iq, *transport, {}, {}, 8);
        const vexal::IQ answer = co_await std::move(sending);
        record.type = answer.type.value_or(QString());
        reply = answer.toXml();
    } catch (const std::exception &) {
    }
    answers->push_back(record);
    co_return reply;
}

// Against the local server, whose domain keeps no directory of its own: the
// search finds its directory component through service discovery.
class DirectorySearchIntegrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("VEXAL_TEST_NATIVE", "1");
        qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    }

    std::unique_ptr<vexal::Vexal> signIn(const QString &user, const QTemporaryDir &folder) {
        TestServer::addUser(user + QStringLiteral("@localhost"), kPassword);
        auto client = std::make_unique<vexal::Vexal>(TestServer::address(), folder.path(),
                                                     user + QStringLiteral("@localhost/test"), nullptr, kPassword);
        bool negotiated = false;
        client->addEventHandler(QStringLiteral("streamNegotiated"), [&negotiated](const std::any &) { negotiated = true; });
        client->connect();
        waitUntil([&] { return negotiated; }, std::chrono::seconds(15));
        return client;
    }

    QTemporaryDir aliceFolder;
    QTemporaryDir bobFolder;
};

TEST_F(DirectorySearchIntegrationTest, ARefusingDomainLeadsToItsDirectoryComponent) {
    const QString alice = TestServer::uniqueUser(QStringLiteral("dirsearch"));
    auto aliceClient = signIn(alice, aliceFolder);
    auto card = std::make_shared<vexal::IQ>(vexal::IQ::fromString(
        QStringLiteral("<iq type='set' id='card-1'><vCard xmlns='vcard-temp'><FN>Alice Directory</FN>"
                       "<NICKNAME>%1</NICKNAME></vCard></iq>")
            .arg(alice)));
    EXPECT_EQ(runTask(vexal::IQ::send(card, aliceClient->transport(), {}, {}, 8)).type, u"result");

    auto bobClient = signIn(TestServer::uniqueUser(QStringLiteral("dirsearch")), bobFolder);
    std::vector<Answer> answers;
    DirectorySearch search([transport = &bobClient->transport(), &answers](QString xml, QString, QString to) {
        return exchange(transport, std::move(xml), &answers, std::move(to));
    });
    const auto results = runTask(search.search(QStringLiteral("localhost"), alice), std::chrono::seconds(40));

    ASSERT_GE(answers.size(), 3u);
    EXPECT_EQ(answers.front().to, u"localhost");
    EXPECT_EQ(answers.front().type, u"error");
    // The last exchange is the search itself, at the component, and accepted.
    EXPECT_EQ(answers.back().to, u"search.localhost");
    EXPECT_TRUE(answers.back().request.contains(u"type=\"set\"")) << answers.back().request.toStdString();
    EXPECT_EQ(answers.back().type, u"result");
    // A directory that searches by form (ejabberd's) finds the account by its
    // name. Prosody's classic directory reads vCards from a store that its
    // vCard modules no longer fill, so it finds nobody there.
    if (answers.back().request.contains(u"jabber:x:data")) {
        ASSERT_EQ(results.size(), 1);
        EXPECT_EQ(results.front().jid, alice + QStringLiteral("@localhost"));
        EXPECT_EQ(results.front().name, u"Alice Directory");
    }
}

} // namespace
} // namespace ostrel
