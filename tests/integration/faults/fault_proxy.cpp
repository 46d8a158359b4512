/*
 * Relays raw bytes between accepted clients and the real server, one Link of two sockets per
 * connection, and breaks them on demand. Socket signals and resume() drive the transfers through
 * _forward, which leaves bytes in the source socket's buffer while the proxy is stalled or the far
 * side is not connected. Closing is split in two: _close silences and aborts both sockets at once,
 * and _dropClosed frees the Link on a later event loop turn, because the close may run inside a
 * signal of one of those sockets.
 */
#include "fault_proxy.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <stdexcept>

namespace ostrel::testing {

struct FaultProxy::Link {
    std::unique_ptr<QTcpSocket> client;
    std::unique_ptr<QTcpSocket> server = std::make_unique<QTcpSocket>();
    bool closed = false;
};

FaultProxy::FaultProxy(quint16 serverPort) : serverPort_(serverPort) {
    if (!listener_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("the fault proxy cannot listen on 127.0.0.1");
    QObject::connect(&listener_, &QTcpServer::newConnection, this, [this] { _accept(); });
}

FaultProxy::~FaultProxy() {
    // Disconnects the handlers while the members still exist, so that destroying the sockets
    // cannot call back into a half-destroyed proxy.
    for (auto &link : links_)
        _close(*link);
}

QString FaultProxy::address() const { return QStringLiteral("localhost:") + QString::number(listener_.serverPort()); }

void FaultProxy::_accept() {
    while (QTcpSocket *accepted = listener_.nextPendingConnection()) {
        // The listener is the socket's parent at first; detaching it leaves the Link as the only
        // owner.
        accepted->setParent(nullptr);
        ++accepted_;
        auto link = std::make_unique<Link>();
        link->client.reset(accepted);
        // The handlers keep this pointer: it stays valid when links_ reallocates, since the Link
        // itself is on the heap.
        Link *raw = link.get();
        links_.push_back(std::move(link));
        QObject::connect(raw->client.get(), &QTcpSocket::readyRead, this, [this, raw] { _forward(*raw, true); });
        QObject::connect(raw->server.get(), &QTcpSocket::readyRead, this, [this, raw] { _forward(*raw, false); });
        // Client bytes that came before the server side was up may bring no further readyRead, so
        // they are picked up here.
        QObject::connect(raw->server.get(), &QTcpSocket::connected, this, [this, raw] { _forward(*raw, true); });
        // Either side closing closes the other: the proxy is only a pipe.
        for (QTcpSocket *socket : {raw->client.get(), raw->server.get()})
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, raw] {
                _close(*raw);
                QTimer::singleShot(0, this, [this] { _dropClosed(); });
            });
        QObject::connect(raw->server.get(), &QTcpSocket::errorOccurred, this, [this, raw] {
            _close(*raw);
            QTimer::singleShot(0, this, [this] { _dropClosed(); });
        });
        raw->server->connectToHost(QHostAddress::LocalHost, serverPort_);
    }
}

void FaultProxy::_forward(Link &link, bool fromClient) {
    if (link.closed || stalled_)
        return;
    QTcpSocket &from = fromClient ? *link.client : *link.server;
    QTcpSocket &to = fromClient ? *link.server : *link.client;
    if (to.state() != QAbstractSocket::ConnectedState)
        return; // read once the server side is up
    const QByteArray bytes = from.readAll();
    if (bytes.isEmpty())
        return;
    if (!fromClient && cutMidFrame_) {
        cutMidFrame_ = false;
        // Of 100 bytes 50 go out, of a single byte the whole byte, so the client gets something
        // before the cut.
        to.write(bytes.left(std::max<qsizetype>(1, bytes.size() / 2)));
        // The abort() reached through dropAll discards whatever is still in the write buffer.
        to.flush();
        dropAll();
        return;
    }
    to.write(bytes);
}

void FaultProxy::_close(Link &link) {
    if (std::exchange(link.closed, true))
        return;
    for (QTcpSocket *socket : {link.client.get(), link.server.get()}) {
        // Must come before abort(), which can emit disconnected straight away and would run the
        // close handler again.
        QObject::disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
}

void FaultProxy::_dropClosed() {
    std::erase_if(links_, [](const auto &link) { return link->closed; });
}

void FaultProxy::dropAll() {
    cutMidFrame_ = false;
    for (auto &link : links_)
        _close(*link);
    // Sockets may be inside their own signal: release them on the next turn.
    QTimer::singleShot(0, this, [this] { _dropClosed(); });
}

void FaultProxy::stall() { stalled_ = true; }

void FaultProxy::resume() {
    stalled_ = false;
    // _forward may reach dropAll in this loop; links_ keeps its size even then, because erasing is
    // deferred, and the links left over are skipped as closed.
    for (auto &link : links_) {
        _forward(*link, true);
        _forward(*link, false);
    }
}

void FaultProxy::closeMidFrame() { cutMidFrame_ = true; }

} // namespace ostrel::testing
