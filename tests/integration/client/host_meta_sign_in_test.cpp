/*
 * Signs fresh accounts in through a loopback web server that turns down the WebSocket upgrade, so
 * the client has to learn the test server's address from host-meta. A Python child process plays
 * that server; HostMetaServer starts it, learns its port and gathers the paths it prints. The
 * fixture points a client at that port and waits until the stream is negotiated or the connection
 * has failed. The tests then compare the outcome and the exact list of requested paths. The web
 * server has to be running first, because its port is part of the client's address.
 */
#include "vexal/client/vexal.h"

#include "test_server.h"
#include "wait_until.h"

#include "vexal/connection/connection.h"
#include "vexal/connection/transport_state.h"
#include "vexal/transport/transport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace vexal {
namespace {

using ostrel::testing::TestServer;
using ostrel::testing::waitUntil;

// A web server on loopback with the test server's certificate: it refuses
// the WebSocket upgrade at /xmpp-websocket and serves host-meta naming
// `link`. Forms: "json" and "xml" serve only that document; "https-redirect"
// sends host-meta.json on to another https path; "http-redirect" sends it to
// a plain-HTTP server that would serve it; "oversized" pads it past 64 KiB.
// Prints its port, then the path of every request.
const char *const kServerScript = R"PY(
import http.server, json, ssl, sys, threading
cert, key, link, form = sys.argv[1:5]
document = json.dumps({'links': [{'rel': 'urn:xmpp:alt-connections:xbosh', 'href': 'https://localhost/bosh'},
                                 {'rel': 'urn:xmpp:alt-connections:websocket', 'href': link}]}).encode()
if form == 'oversized':
    document += b' ' * (80 * 1024)
class Plain(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header('Content-Length', str(len(document)))
        self.end_headers()
        self.wfile.write(document)
    def log_message(self, *args):
        pass
plain = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Plain)
threading.Thread(target=plain.serve_forever, daemon=True).start()
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print(self.path, flush=True)
        body, location = None, None
        if self.path == '/.well-known/host-meta.json':
            if form in ('json', 'oversized'):
                body = document
            elif form == 'https-redirect':
                location = 'https://localhost:%d/elsewhere/host-meta.json' % self.server.server_address[1]
            elif form == 'http-redirect':
                location = 'http://localhost:%d/.well-known/host-meta.json' % plain.server_address[1]
        elif self.path == '/elsewhere/host-meta.json' and form == 'https-redirect':
            body = document
        elif self.path == '/.well-known/host-meta' and form == 'xml':
            body = ("<?xml version='1.0'?><XRD xmlns='http://docs.oasis-open.org/ns/xri/xrd-1.0'>"
                    "<Link rel='urn:xmpp:alt-connections:websocket' href='%s'/></XRD>" % link).encode()
        self.send_response(302 if location else 200 if body else 404)
        if location:
            self.send_header('Location', location)
        self.send_header('Content-Length', str(len(body or b'')))
        self.end_headers()
        self.wfile.write(body or b'')
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Owns the Python process for the length of one test. The constructor takes the port line off the
// process's output, so what requests() reads afterwards holds paths alone.
class HostMetaServer {
public:
    HostMetaServer(const QString &link, const QString &form) {
        const QString certificates = TestServer::directory() + QStringLiteral("/certs/");
        // Without python3 on the path this is empty, the start fails and port_ keeps its 0.
        process_.setProgram(QStandardPaths::findExecutable(QStringLiteral("python3")));
        // With -c Python puts "-c" itself in sys.argv[0], so these four values land in argv[1:5]
        // in the order the script unpacks them.
        process_.setArguments({QStringLiteral("-c"), QString::fromUtf8(kServerScript),
                               certificates + QStringLiteral("localhost.crt"), certificates + QStringLiteral("localhost.key"),
                               link, form});
        process_.start();
        if (!process_.waitForStarted(10000))
            return;
        // One read may bring only part of a line, so this goes on until a newline is buffered. It
        // gives up when 10 seconds pass without output or the script exits.
        while (!process_.canReadLine() && process_.waitForReadyRead(10000)) {
        }
        // An empty or unreadable line converts to 0, which the tests take to mean that the server
        // did not come up.
        port_ = quint16(process_.readLine().trimmed().toUInt());
    }

    ~HostMetaServer() {
        // The script ends in serve_forever() and does not return by itself, so it is killed and
        // then waited for before the QProcess is destroyed.
        process_.kill();
        process_.waitForFinished(5000);
    }

    quint16 port() const { return port_; }
    // The handlers' log_message does nothing, so requests are not logged here and a Python
    // traceback stands out. Reading empties the buffer.
    QString failure() { return QString::fromUtf8(process_.readAllStandardError()); }

    // The paths asked so far, in order.
    QStringList requests() {
        // Gives paths still in the pipe up to 100 ms to arrive. Each read empties the buffer, so
        // the paths are added to requests_ and a later call still returns the full list.
        process_.waitForReadyRead(100);
        requests_ += QString::fromUtf8(process_.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        return requests_;
    }

private:
    QProcess process_;
    quint16 port_ = 0;
    QStringList requests_;
};

// GoogleTest builds a new fixture for each test, so negotiated and lastState start unset every
// time.
class HostMetaSignInTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        qputenv("VEXAL_TEST_NATIVE", "1");
        // OpenSSL reads its trusted roots from the file named here, the test server's own CA. The
        // environment belongs to the whole process, so it is set once, before the suite's first
        // client.
        qputenv("SSL_CERT_FILE", TestServer::caFile().toUtf8());
    }

    // Signs a fresh account in through the web server at `port`; the last
    // transport state once it is negotiated or has failed.
    std::optional<TransportState> signIn(quint16 port) {
        // The account lives on the test server, but the client is given the web server's port, so
        // it can reach its account only by way of host-meta.
        const QString user = TestServer::uniqueUser(QStringLiteral("hostmeta"));
        TestServer::addUser(user + QStringLiteral("@localhost"), QStringLiteral("host-meta pass"));
        client = std::make_unique<Vexal>(QStringLiteral("localhost:%1").arg(port), folder.path(),
                                         user + QStringLiteral("@localhost/test"), nullptr, QStringLiteral("host-meta pass"));
        client->addEventHandler(QStringLiteral("streamNegotiated"), [this](const std::any &) { negotiated = true; });
        client->addEventHandler(QStringLiteral("state"), [this](const std::any &data) {
            // The pointer form of any_cast gives null for another payload type, where the value
            // form would throw.
            if (const auto *state = std::any_cast<TransportState>(&data))
                lastState = *state;
        });
        client->connect();
        // Either outcome ends the wait, so the cases that expect a failure need not run through
        // the 30 seconds.
        waitUntil([this] { return negotiated || lastState == TransportState::connectionFailure; },
                  std::chrono::seconds(30));
        return lastState;
    }

    // Declared before client, so the directory is removed only after the client using it is
    // destroyed.
    QTemporaryDir folder;
    std::unique_ptr<Vexal> client;
    bool negotiated = false;
    std::optional<TransportState> lastState;
};

// One run of the parameterized test: form is both the script's argument and the source of the
// test's name, and requests is the exact sequence of paths expected.
struct HostMetaCase {
    const char *form;
    bool signsIn;
    QStringList requests;
};

// GoogleTest finds this by argument-dependent lookup and prints the form in its messages instead
// of the struct's raw bytes.
void PrintTo(const HostMetaCase &c, std::ostream *out) { *out << c.form; }

class HostMetaCases : public HostMetaSignInTest, public ::testing::WithParamInterface<HostMetaCase> {};

const QString kRefused = QStringLiteral("/xmpp-websocket");
const QString kJson = QStringLiteral("/.well-known/host-meta.json");
const QString kXml = QStringLiteral("/.well-known/host-meta");

TEST_P(HostMetaCases, AnAccountSignsInOnlyThroughASafelyFetchedLink) {
    HostMetaServer web(QStringLiteral("wss://localhost:%1/xmpp-websocket").arg(TestServer::port()),
                       QString::fromLatin1(GetParam().form));
    ASSERT_NE(web.port(), 0) << web.failure().toStdString();
    const auto state = signIn(web.port());
    EXPECT_EQ(negotiated, GetParam().signsIn);
    // The link names the test server's port, not the web server's, so this shows that the client
    // moved over to the linked address. A refused document must end in a reported failure, not
    // merely in silence.
    if (GetParam().signsIn)
        EXPECT_EQ(client->transport().connection().port(), TestServer::port());
    else
        EXPECT_EQ(state, TransportState::connectionFailure);
    EXPECT_EQ(web.requests(), GetParam().requests);
}

// The last two forms answer 404 for the XML path, so the fallback finds nothing either. The
// padding of "oversized" is 80 * 1024 = 81920 bytes, above 65536 even without the JSON. The
// plain-HTTP server prints no paths, so following its redirect would show up as a successful
// sign-in, not as an additional request.
INSTANTIATE_TEST_SUITE_P(
    Documents, HostMetaCases,
    ::testing::Values(HostMetaCase{"json", true, {kRefused, kJson}},
                      HostMetaCase{"xml", true, {kRefused, kJson, kXml}},
                      HostMetaCase{"https-redirect", true, {kRefused, kJson, QStringLiteral("/elsewhere/host-meta.json")}},
                      HostMetaCase{"http-redirect", false, {kRefused, kJson, kXml}},
                      HostMetaCase{"oversized", false, {kRefused, kJson, kXml}}),
    [](const ::testing::TestParamInfo<HostMetaCase> &info) {
        // GoogleTest names may not contain a dash, so "https-redirect" becomes "httpsredirect".
        QString name = QString::fromLatin1(info.param.form);
        return name.remove(u'-').toStdString();
    });

// The document is the valid "json" one and only the link's scheme differs. The client also goes on
// to ask for the XML form, which it does not do when the JSON holds a wss link.
TEST_F(HostMetaSignInTest, APlainWebSocketLinkIsNotFollowed) {
    HostMetaServer web(QStringLiteral("ws://localhost:%1/xmpp-websocket").arg(TestServer::port()), QStringLiteral("json"));
    ASSERT_NE(web.port(), 0) << web.failure().toStdString();
    EXPECT_EQ(signIn(web.port()), TransportState::connectionFailure);
    EXPECT_FALSE(negotiated);
    EXPECT_EQ(web.requests(), (QStringList{kRefused, kJson, kXml}));
}

} // namespace
} // namespace vexal
