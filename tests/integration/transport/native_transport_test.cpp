/*
 * Exercises the native WebSocket transport end to end: opening a stream, a remote close,
 * certificate checks, time-outs, cancelling and repeated shutdown. The fixture points
 * SSL_CERT_FILE at the test CA, and create() builds a transport whose callback appends to events,
 * which the tests then inspect. Nothing is expected there until startPolling() has been called and
 * processUntil() runs the event loop. Failures of connect() are read from its return code and
 * lastError() instead. Small local servers stand in where the real one cannot produce the fault.
 */
#include "test_server.h"

#include "vexal/native/vexal_transport_native.h"
#include "vexal_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using ostrel::testing::TestServer;
using vexal::NativeTransportEvent;
using vexal::VexalTransportNative;
using Kind = NativeTransportEvent::Kind;

namespace {

const QString openFrame = QStringLiteral(R"(<open xmlns="urn:ietf:params:xml:ns:xmpp-framing" to="localhost" version="1.0"/>)");

// Runs this thread's event loop until done() holds and returns false once the limit has passed.
// The condition is tested before the clock, so one that already holds succeeds without handling
// any event, and one that turns true during the last round still counts.
bool processUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 10s) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limit.count())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Keeps the loop from spinning at full load and leaves time to the worker threads some
        // tests use.
        QThread::msleep(1);
    }
    return true;
}

// The real native library against the local Prosody, trusting the fixture's CA
// unless a test takes that away.
class NativeTransport : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VEXAL_TEST_NATIVE", "1");
        // The environment belongs to the whole process, so the earlier value is kept for TearDown.
        // The optional tells a variable that was set but empty from one that was not set.
        if (qEnvironmentVariableIsSet("SSL_CERT_FILE"))
            savedCertFile_ = qgetenv("SSL_CERT_FILE");
        qputenv("SSL_CERT_FILE", TestServer::caFile().toLocal8Bit());
    }

    void TearDown() override {
        if (savedCertFile_)
            qputenv("SSL_CERT_FILE", *savedCertFile_);
        else
            qunsetenv("SSL_CERT_FILE");
    }

    // The defaults suit the server of the fixture; tests override the port, the second name or the
    // time value. The callback holds the fixture's address, so the returned transport must not
    // outlive the fixture, which a local in the test body satisfies.
    std::unique_ptr<VexalTransportNative> create(const QString &host, quint16 port = TestServer::port(),
                                                 const QString &secondName = {}, quint32 timeValue = 2000) {
        auto native = VexalTransportNative::create(host, port, VEXAL_TRANSPORT_MODE_WEBSOCKET_TLS, timeValue, host,
                                                   secondName, false, QStringLiteral("/xmpp-websocket"),
                                                   [this](NativeTransportEvent event) {
                                                       events.push_back(std::move(event));
                                                   });
        // A fatal assertion cannot be used in a function that returns a value, so each caller
        // asserts on the pointer again before using it.
        EXPECT_TRUE(native) << "the native library did not load or refused the configuration";
        return native;
    }

    // Joins the text of the Stanza events in order of arrival, so a search finds its text whether
    // the frames came in one event or in several.
    QString receivedText() const {
        QString text;
        for (const auto &event : events)
            if (event.kind == Kind::Stanza)
                text += event.text;
        return text;
    }

    std::optional<NativeTransportEvent> firstOf(Kind kind) const {
        for (const auto &event : events)
            if (event.kind == kind)
                return event;
        return std::nullopt;
    }

    // Filled by the transport's callback and read without a lock, so the tests count on the
    // callback running in their own thread.
    std::vector<NativeTransportEvent> events;

private:
    std::optional<QByteArray> savedCertFile_;
};

TEST_F(NativeTransport, OpensTheStreamAndReceivesItsOpeningAndFeatures) {
    auto native = create(QStringLiteral("localhost"));
    ASSERT_TRUE(native);
    ASSERT_EQ(native->connect(), VEXAL_TRANSPORT_OK) << native->lastError().toStdString();
    EXPECT_EQ(native->resolvedHost(), QStringLiteral("localhost"));

    native->startPolling();
    EXPECT_EQ(native->send(openFrame.toUtf8()), VEXAL_TRANSPORT_OK);
    // The features element may be written with or without the stream prefix, so either closing tag
    // ends the wait.
    ASSERT_TRUE(processUntil([&] { return receivedText().contains("</stream:features>") || receivedText().contains("</features>"); }))
        << receivedText().toStdString();

    const QString text = receivedText();
    EXPECT_TRUE(text.startsWith("<open")) << text.toStdString();
    EXPECT_TRUE(text.contains("<mechanism>SCRAM-SHA-1</mechanism>")) << text.toStdString();
    EXPECT_FALSE(firstOf(Kind::Error));

    native->disconnect();
    native->destroy();
}

TEST_F(NativeTransport, FramesWaitingTogetherAreHandedOverAsOneStanzaEvent) {
    auto native = create(QStringLiteral("localhost"));
    ASSERT_TRUE(native);
    ASSERT_EQ(native->connect(), VEXAL_TRANSPORT_OK) << native->lastError().toStdString();
    native->send(openFrame.toUtf8());

    // The server answers with two frames (opening, then features) at once;
    // nothing is polled until both have long arrived.
    QThread::msleep(1500);
    // By now both frames should be waiting in the transport, so the first poll has to hand them
    // over together. Polling earlier could deliver the opening alone.
    native->startPolling();
    // Stops at the first event, and the checks below look at that one only: features arriving in a
    // second event would fail the test.
    ASSERT_TRUE(processUntil([&] { return !events.empty(); }));

    ASSERT_EQ(events.front().kind, Kind::Stanza);
    EXPECT_TRUE(events.front().text.startsWith("<open")) << events.front().text.toStdString();
    EXPECT_TRUE(events.front().text.contains("features")) << events.front().text.toStdString();
}

TEST_F(NativeTransport, ARemoteCloseIsReportedAsAnErrorAndThenDisconnected) {
    auto native = create(QStringLiteral("localhost"));
    ASSERT_TRUE(native);
    ASSERT_EQ(native->connect(), VEXAL_TRANSPORT_OK) << native->lastError().toStdString();
    native->startPolling();
    native->send(openFrame.toUtf8());
    ASSERT_TRUE(processUntil([&] { return receivedText().contains("features"); }));

    // Asks the server to end the stream, so that the close comes from the remote side and not from
    // disconnect().
    native->send(R"(<close xmlns="urn:ietf:params:xml:ns:xmpp-framing"/>)");
    // Waiting for the state rather than the error means both events are present when the checks
    // start, as the state is expected last.
    ASSERT_TRUE(processUntil([&] { return firstOf(Kind::State).has_value(); }));

    const auto error = firstOf(Kind::Error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, VEXAL_TRANSPORT_ERROR_READ);
    EXPECT_TRUE(error->text.contains("closed by the server")) << error->text.toStdString();
    EXPECT_EQ(firstOf(Kind::State)->code, VEXAL_TRANSPORT_STATE_DISCONNECTED);
    EXPECT_EQ(events.back().kind, Kind::State) << "the state follows the error";
    // Once the server has closed, sending must be refused even though disconnect() has not been
    // called yet.
    EXPECT_NE(native->send("<presence/>"), VEXAL_TRANSPORT_OK);

    native->disconnect();
    native->destroy();
}

TEST_F(NativeTransport, AnUntrustedCertificateFailsTheConnection) {
    // Undoes what SetUp has just set; TearDown still restores the value from before the test.
    qunsetenv("SSL_CERT_FILE"); // the fixture's CA is not in the system store
    auto native = create(QStringLiteral("localhost"));
    ASSERT_TRUE(native);

    EXPECT_EQ(native->connect(), VEXAL_TRANSPORT_ERROR_TLS);
    const QString error = native->lastError();
    EXPECT_TRUE(error.contains("certificate of localhost could not be verified")) << error.toStdString();
    // A failed connect is reported through its return value alone and leaves no event behind.
    EXPECT_TRUE(events.empty());
}

// One way to reach the server: the host to connect to and, if not empty, the name the certificate
// is checked against in its place.
struct NameCase {
    QString host;
    QString secondName;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// the raw bytes would be printed.
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.host.toStdString() << " as '" << c.secondName.toStdString() << "'";
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base next to the one of NativeTransport.
class CertificateName : public NativeTransport, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CertificateName, EveryNameTheCertificateCarriesIsAccepted) {
    const auto &c = GetParam();
    auto native = create(c.host, TestServer::port(), c.secondName);
    ASSERT_TRUE(native);
    EXPECT_EQ(native->connect(), VEXAL_TRANSPORT_OK) << native->lastError().toStdString();
    EXPECT_EQ(native->resolvedHost(), c.secondName.isEmpty() ? c.host : c.secondName);
}

// The fixture's certificate names localhost, sha256.localhost and 127.0.0.1
// (an address is checked against the certificate's addresses, without SNI).
INSTANTIATE_TEST_SUITE_P(Names, CertificateName,
                         ::testing::Values(NameCase{"sha256.localhost", {}}, NameCase{"127.0.0.1", {}},
                                           NameCase{"127.0.0.1", "localhost"}));

// Serves the fixture's certificate over TLS whatever name the client asks
// for (unlike the server, which refuses unknown names), so that the client's
// own name check is what decides.
class AnyNameTlsServer : public QTcpServer {
public:
    AnyNameTlsServer() { listen(QHostAddress::LocalHost); }

protected:
    // Takes over the raw descriptor, because the default implementation would create a plain
    // QTcpSocket. The handshake then proceeds on the event loop of the server's thread, and the
    // server owns the socket as its parent.
    void incomingConnection(qintptr descriptor) override {
        auto *socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(TestServer::directory() + "/certs/localhost.crt");
        socket->setPrivateKey(TestServer::directory() + "/certs/localhost.key", QSsl::Ec);
        socket->startServerEncryption();
    }
};

TEST_F(NativeTransport, ACertificateForOtherNamesFailsTheConnection) {
    AnyNameTlsServer server;
    ASSERT_TRUE(server.isListening());
    // The CA is trusted here and the address itself is in the certificate, so only the second name
    // can make the check fail.
    auto native = create(QStringLiteral("127.0.0.1"), server.serverPort(), QStringLiteral("other.localhost"));
    ASSERT_TRUE(native);

    // The server needs this thread's event loop while connect blocks.
    std::atomic<bool> done = false;
    // A plain int is enough: it is written by the worker and read only after join(). The flag is
    // atomic because this thread polls it meanwhile.
    int result = 0;
    std::thread worker([&] {
        result = native->connect();
        done = true;
    });
    const bool finished = processUntil([&] { return done.load(); });
    // Joined before the assertion, since a fatal failure returns from the test and destroying a
    // joinable thread ends the process.
    worker.join();
    ASSERT_TRUE(finished);

    EXPECT_EQ(result, VEXAL_TRANSPORT_ERROR_TLS);
    EXPECT_EQ(native->lastError(), QStringLiteral("certificate of other.localhost could not be verified: hostname mismatch"));
}

// A port nobody listens on: taken from a listener that is then closed.
quint16 closedPort() {
    // The system picks a free port, which is read before close() because a closed listener reports
    // 0. A failed listen also gives 0, which the caller rejects.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

TEST_F(NativeTransport, AClosedPortFailsWithAClearError) {
    const quint16 port = closedPort();
    ASSERT_NE(port, 0);
    auto native = create(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(native);

    EXPECT_EQ(native->connect(), VEXAL_TRANSPORT_ERROR_CONNECT);
    const QString error = native->lastError();
    EXPECT_TRUE(error.startsWith(QStringLiteral("could not connect to 127.0.0.1:%1: ").arg(port))) << error.toStdString();
    EXPECT_TRUE(error.contains("refused", Qt::CaseInsensitive)) << error.toStdString();
}

// Accepts TCP connections (the kernel does, even unaccepted) and never
// answers, so the TLS handshake waits.
class SilentServer {
public:
    SilentServer() { server_.listen(QHostAddress::LocalHost); }
    quint16 port() const { return server_.serverPort(); }
    // Blocks for up to five seconds without needing the event loop, and returns false if nobody
    // has connected.
    bool waitForClient() { return server_.waitForNewConnection(5000); }

private:
    QTcpServer server_;
};

TEST_F(NativeTransport, EachStepIsBoundedByTheTimeValue) {
    SilentServer server;
    // The TCP connection succeeds at once, so the 300 ms run out in the handshake, the step the
    // error must name.
    auto native = create(QStringLiteral("127.0.0.1"), server.port(), {}, 300);
    ASSERT_TRUE(native);

    EXPECT_EQ(native->connect(), VEXAL_TRANSPORT_ERROR_TIMEOUT);
    EXPECT_TRUE(native->lastError().contains("timed out in the TLS handshake")) << native->lastError().toStdString();
}

TEST_F(NativeTransport, DestroyEndsAConnectRunningOnAWorkerThread) {
    SilentServer server;
    // A minute is far longer than the test should take, so it is destroy() and not the time-out
    // that ends the connect.
    auto native = create(QStringLiteral("127.0.0.1"), server.port(), {}, 60000);
    ASSERT_TRUE(native);

    int result = 0;
    std::thread worker([&] { result = native->connect(); });
    // Makes sure the worker is already inside connect() when destroy() is called; otherwise the
    // call could come before there is anything to cancel.
    ASSERT_TRUE(server.waitForClient());
    native->destroy();
    worker.join();

    // Read after join(), when the worker has stored its result. The code must be the one for
    // cancelling, not a time-out or a read error.
    EXPECT_EQ(result, VEXAL_TRANSPORT_ERROR_CANCELLED);
    EXPECT_FALSE(native->hasHandle());
}

TEST_F(NativeTransport, DisconnectClosesOnceAndSilently) {
    auto native = create(QStringLiteral("localhost"));
    ASSERT_TRUE(native);
    ASSERT_EQ(native->connect(), VEXAL_TRANSPORT_OK) << native->lastError().toStdString();
    native->startPolling();

    // The second call has to be harmless, and neither may produce an event, unlike a close by the
    // server, which gives an error and a state.
    native->disconnect();
    native->disconnect();
    EXPECT_NE(native->send("<presence/>"), VEXAL_TRANSPORT_OK);
    // Polling again after the close must not bring up a late event either.
    native->startPolling();
    // The condition never holds, so this simply runs the event loop for 100 ms to give a stray
    // event time to appear.
    processUntil([] { return false; }, 100ms);
    EXPECT_TRUE(events.empty());

    native->destroy();
    // Destroying twice must be harmless as well, with the handle gone afterwards.
    native->destroy();
    EXPECT_FALSE(native->hasHandle());
}

} // namespace
