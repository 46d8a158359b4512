#pragma once

#include <QObject>
#include <QTcpServer>

#include <memory>
#include <vector>

class QTcpSocket;

namespace ostrel::testing {

// A TCP forwarder on 127.0.0.1 in front of the server, driven by the test:
// it passes the bytes through untouched (the TLS of the WebSocket goes end to
// end, so the server's certificate for "localhost" still matches) until told
// to break the connections. Runs on the test's event loop.
class FaultProxy : public QObject {
public:
    explicit FaultProxy(quint16 serverPort);
    ~FaultProxy() override;

    // The address a client is given instead of the server's: "localhost:PORT".
    QString address() const;
    int connectionCount() const { return static_cast<int>(links_.size()); }
    // Connections accepted since the start.
    int acceptedCount() const { return accepted_; }

    // Closes every connection at once, both sides.
    void dropAll();
    // Holds the bytes of every connection in both directions; nothing closes.
    void stall();
    // Passes on what was held and forwards again.
    void resume();
    // The next bytes from the server are cut short: their first half reaches
    // the client, then every connection closes (a frame torn in the middle).
    void closeMidFrame();

private:
    struct Link;

    void _accept();
    void _forward(Link &link, bool fromClient);
    void _close(Link &link);
    void _dropClosed();

    QTcpServer listener_;
    quint16 serverPort_;
    std::vector<std::unique_ptr<Link>> links_;
    bool stalled_ = false;
    bool cutMidFrame_ = false;
    int accepted_ = 0;
};

} // namespace ostrel::testing
