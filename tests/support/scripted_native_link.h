#pragma once

#include "vexal/connection/native_link.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace ostrel::testing {

// Stands in for the native transport: records what the client writes and
// lets a test (or a scripted server) answer with stanza text, states and
// errors, which reach the client through its event port like polled events.
class ScriptedPeer : public std::enable_shared_from_this<ScriptedPeer> {
public:
    // Called for every text the client writes; may answer through push().
    std::function<void(const QString &text)> onReceive;
    std::vector<QString> received;
    int connectResult = 0;
    QString lastError;
    int connections = 0;
    bool connected = false;

    void push(const QString &text) { post({vexal::NativeTransportEvent::Kind::Stanza, 0, text}); }
    void pushState(int code) { post({vexal::NativeTransportEvent::Kind::State, code, {}}); }
    void pushError(int code, const QString &message) { post({vexal::NativeTransportEvent::Kind::Error, code, message}); }

    vexal::NativeLinkFactory factory() {
        const std::weak_ptr<ScriptedPeer> weak = weak_from_this();
        return [weak](const vexal::NativeLinkSettings &settings, vexal::NativeEventPort port) -> std::shared_ptr<vexal::NativeLink> {
            const auto peer = weak.lock();
            if (!peer)
                return nullptr;
            peer->settings = settings;
            peer->port_ = std::move(port);
            ++peer->connections;
            return std::make_shared<Link>(peer);
        };
    }

    vexal::NativeLinkSettings settings;

private:
    class Link : public vexal::NativeLink {
    public:
        explicit Link(std::shared_ptr<ScriptedPeer> peer) : peer_(std::move(peer)) {}
        int connect() override { return connectResult_ = peer_->connectResult; }
        int send(const QByteArray &bytes) override {
            if (!open_)
                return -1;
            const QString text = QString::fromUtf8(bytes);
            peer_->received.push_back(text);
            if (peer_->onReceive)
                peer_->onReceive(text);
            return 0;
        }
        void startPolling() override { peer_->connected = open_ = connectResult_ == 0; }
        void disconnect() override { peer_->connected = open_ = false; }
        void destroy() override { open_ = false; }
        QString lastError() const override { return peer_->lastError; }
        QString resolvedHost() const override { return {}; }

    private:
        std::shared_ptr<ScriptedPeer> peer_;
        int connectResult_ = -1;
        bool open_ = false;
    };

    void post(vexal::NativeTransportEvent event) {
        if (port_)
            port_(std::move(event));
    }

    vexal::NativeEventPort port_;
};

} // namespace ostrel::testing
