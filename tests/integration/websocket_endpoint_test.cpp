#include "run_task.h"
#include "test_server.h"

#include <QCoroSignal>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QWebSocket>
#include <QWebSocketHandshakeOptions>

#include <gtest/gtest.h>

#include <utility>

using namespace std::chrono_literals;
using ostrel::testing::runTask;
using ostrel::testing::TestServer;

namespace {

// Fires once per wait. Awaiting a signal that fires again before the first
// emission is delivered would resume a finished wait, so frames are not
// awaited directly.
class FrameWaiter : public QObject {
    Q_OBJECT
public:
    void arm() { armed_ = true; }
    void notify() {
        if (std::exchange(armed_, false))
            Q_EMIT arrived();
    }

Q_SIGNALS:
    void arrived();

private:
    bool armed_ = false;
};

// A WebSocket to the server's XMPP endpoint that keeps every text frame.
class XmppWebSocket {
public:
    XmppWebSocket() {
        auto ssl = QSslConfiguration::defaultConfiguration();
        ssl.addCaCertificates(TestServer::caFile());
        socket_.setSslConfiguration(ssl);
        QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString &frame) {
            frames_ << frame;
            waiter_.notify();
        });
    }

    QCoro::Task<void> open(QString host) {
        QWebSocketHandshakeOptions options;
        options.setSubprotocols({QStringLiteral("xmpp")});
        socket_.open(QNetworkRequest(QUrl(QStringLiteral("wss://%1/xmpp-websocket").arg(TestServer::address(host)))), options);
        if (!co_await qCoro(&socket_, &QWebSocket::connected, 10s))
            throw std::runtime_error("no connection: " + socket_.errorString().toStdString());
    }

    void send(const QString &frame) { socket_.sendTextMessage(frame); }

    // The first frame received so far or later that contains `text`.
    QCoro::Task<QString> frameContaining(QString text) {
        while (true) {
            for (const auto &frame : std::as_const(frames_)) {
                if (frame.contains(text))
                    co_return frame;
            }
            waiter_.arm();
            if (!co_await qCoro(&waiter_, &FrameWaiter::arrived, 10s))
                throw std::runtime_error("no frame containing " + text.toStdString());
        }
    }

    QString subprotocol() const { return socket_.subprotocol(); }

private:
    QWebSocket socket_;
    QStringList frames_;
    FrameWaiter waiter_;
};

QString openFrame(const QString &host) {
    return QStringLiteral(R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" to="%1" version="1.0"/>)").arg(host);
}

struct EndpointCase {
    QString host;
    QStringList offered;
    QStringList notOffered;
};

void PrintTo(const EndpointCase &c, std::ostream *os) { *os << c.host.toStdString(); }

class WebSocketEndpoint : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(WebSocketEndpoint, OpensTheStreamAndOffersTheHostsMechanisms) {
    const auto &c = GetParam();
    XmppWebSocket socket;
    runTask(socket.open(c.host));
    EXPECT_EQ(socket.subprotocol(), "xmpp");

    socket.send(openFrame(c.host));
    const QString open = runTask(socket.frameContaining("<open"));
    EXPECT_TRUE(open.contains(QStringLiteral("from='%1'").arg(c.host)) ||
                open.contains(QStringLiteral("from=\"%1\"").arg(c.host)))
        << open.toStdString();

    const QString features = runTask(socket.frameContaining("features"));
    for (const auto &mechanism : c.offered)
        EXPECT_TRUE(features.contains("<mechanism>" + mechanism + "</mechanism>")) << features.toStdString();
    for (const auto &mechanism : c.notOffered)
        EXPECT_FALSE(features.contains("<mechanism>" + mechanism + "</mechanism>")) << features.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Hosts, WebSocketEndpoint,
                         ::testing::Values(EndpointCase{"localhost", {"SCRAM-SHA-1", "PLAIN"}, {"SCRAM-SHA-256"}},
                                           EndpointCase{"sha256.localhost", {"SCRAM-SHA-256", "PLAIN"}, {"SCRAM-SHA-1"}},
                                           EndpointCase{"plain.localhost", {"PLAIN"}, {"SCRAM-SHA-1", "SCRAM-SHA-256"}}));

TEST(WebSocketEndpoint, AccountsAddedByATestCanSignIn) {
    const QString name = TestServer::uniqueUser("fixture");
    TestServer::addUser(name + "@localhost", "s3cret pass");

    XmppWebSocket socket;
    runTask(socket.open("localhost"));
    socket.send(openFrame("localhost"));
    runTask(socket.frameContaining("features"));

    const QByteArray credentials = QByteArray(1, '\0') + name.toUtf8() + QByteArray(1, '\0') + "s3cret pass";
    socket.send(QStringLiteral(R"(<auth xmlns="urn:ietf:params:xml:ns:xmpp-sasl" mechanism="PLAIN">%1</auth>)")
                    .arg(QString::fromLatin1(credentials.toBase64())));
    EXPECT_NO_THROW(runTask(socket.frameContaining("<success")));
}

} // namespace

#include "websocket_endpoint_test.moc"
