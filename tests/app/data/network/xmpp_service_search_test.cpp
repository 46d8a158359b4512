/*
 * Runs a user search through a real XmppService connected to a scripted server in memory. The
 * fixture puts its own handler in front of the server's: search and discovery requests get canned
 * answers and are recorded, while sign-in and the rest pass through. The test then follows the
 * service from the refusing domain to the directory component and checks the result and the number
 * of requests.
 */
#include "xmpp_service_test_support.h"
#include "wait_until.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ostrel {
namespace {

using testing::FakeMessageCrypto;
using testing::runTask;
using testing::ScriptedXmppServer;
using testing::waitUntil;

// The directory search over a signed-in session: the domain refuses, the
// directory component listed in its service discovery finds the users.
class XmppServiceSearchTest : public ::testing::Test {
protected:
    // The database must be open before the service is built, since the service is given a
    // reference to it. Nothing is sent yet: the test connects only after the handler below is in
    // place.
    void SetUp() override {
        db = runTask(ChatDatabase::open(directory.path(), QStringLiteral("store"), std::make_shared<InMemorySecureStore>()));
        XmppServiceOptions options;
        // Makes the service open its link to the scripted peer instead of a network connection.
        options.linkFactory = server.peer->factory();
        service = std::make_unique<XmppService>(*db, QStringLiteral("example.org"), directory.path(),
                                                QStringLiteral("me@example.org"), std::nullopt, crypto,
                                                server.password, std::move(options));
        // Search requests are answered here, everything else by the scripted server.
        auto forward = server.peer->onReceive;
        // The server's handler is copied before it is replaced, so that the new one can pass on
        // what it doesn't answer. Without that, sign-in would get no replies and the session would
        // never become ready.
        server.peer->onReceive = [this, forward](const QString &text) {
            if (!text.startsWith(u"<iq") || !answerSearch(text))
                forward(text);
        };
    }

    // Answers one request of the search and returns true, or returns false so that the caller
    // forwards it. The branches depend on address and content, because the domain and its
    // components are asked similar things.
    bool answerSearch(const QString &text) {
        // Accepts either quote style; with no address the capture is empty and none of the
        // branches tied to an address match.
        static const QRegularExpression toPattern(QStringLiteral("to=['\"]([^'\"]+)['\"]"));
        const QString to = toPattern.match(text).captured(1);
        const QString id = ScriptedXmppServer::idOf(text);
        QString answer;
        if (text.contains(u"disco#items") && to == u"example.org") {
            answer = QStringLiteral("<iq type='result' id='%1' from='example.org'>"
                                    "<query xmlns='http://jabber.org/protocol/disco#items'>"
                                    "<item jid='upload.example.org'/><item jid='search.example.org'/></query></iq>");
        } else if (text.contains(u"disco#info")) {
            // Only search.example.org calls itself a user directory. The upload component is
            // listed first but has another identity, so the service must choose by identity and
            // not by position.
            const QString identity = to == u"search.example.org" ? QStringLiteral("category='directory' type='user'")
                                                                  : QStringLiteral("category='store' type='file'");
            answer = QStringLiteral("<iq type='result' id='%1' from='%2'><query xmlns='http://jabber.org/protocol/disco#info'>"
                                    "<identity %3/></query></iq>")
                         .arg(id, to, identity);
            answer.replace(QStringLiteral("%1"), id);
        } else if (text.contains(u"jabber:iq:search") && to == u"example.org") {
            answer = QStringLiteral("<iq type='error' id='%1' from='example.org'><error type='cancel'>"
                                    "<service-unavailable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>");
        } else if (text.contains(u"jabber:iq:search") && text.contains(u"type=\"get\"")) {
            // The form offers the fields user and fn. The service has to fetch it before it can
            // send the filled form that the next branch expects.
            answer = QStringLiteral("<iq type='result' id='%1' from='search.example.org'><query xmlns='jabber:iq:search'>"
                                    "<x xmlns='jabber:x:data' type='form'>"
                                    "<field type='hidden' var='FORM_TYPE'><value>jabber:iq:search</value></field>"
                                    "<field type='text-single' var='user'/><field type='text-single' var='fn'/>"
                                    "</x></query></iq>");
        } else if (text.contains(u"jabber:iq:search") && text.contains(u"<value>ali</value>")) {
            // Reached only when the submitted value is exactly ali, so the spaces around the
            // test's input must be gone by then.
            answer = QStringLiteral("<iq type='result' id='%1' from='search.example.org'><query xmlns='jabber:iq:search'>"
                                    "<x xmlns='jabber:x:data' type='result'><reported><field var='jid'/><field var='fn'/></reported>"
                                    "<item><field var='jid'><value>alice@example.org</value></field>"
                                    "<field var='fn'><value>Alice</value></field></item></x></query></iq>");
        } else {
            return false;
        }
        searchRequests.push_back(text);
        // The answer has to carry the request's id, or the service couldn't match the two.
        server.peer->push(answer.replace(QStringLiteral("%1"), id));
        return true;
    }

    // Members are destroyed in reverse order, so the service goes before the database, crypto
    // object, server and folder that it was built with.
    QTemporaryDir directory;
    ScriptedXmppServer server;
    FakeMessageCrypto crypto;
    std::unique_ptr<ChatDatabase> db;
    std::unique_ptr<XmppService> service;
    std::vector<QString> searchRequests;
};

TEST_F(XmppServiceSearchTest, ARefusingDomainHandsTheSearchToItsDirectory) {
    service->connect();
    waitUntil([&] { return service->isSessionReady(); });
    EXPECT_EQ(runTask(service->searchUsers(QStringLiteral(" ali "))),
              (QList<SearchResult>{{QStringLiteral("alice@example.org"), QStringLiteral("Alice")}}));
    // Domain, its items, both items' identities, the directory's form, the filled form.
    EXPECT_EQ(searchRequests.size(), 6u);
}

} // namespace
} // namespace ostrel
