#pragma once

#include "vexal/handler/matcher.h"
#include "vexal/stanza/packet.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace vexal {

class PacketTransport;

// A named receiver of packets: it takes a packet when any of its matchers does.
class Handler {
public:
    using Callback = std::function<void(const PacketPtr &packet)>;

    Handler(QString name, Callback callback);

    Handler &packet(const QString &name);
    Handler &id(const QString &id);
    Handler &sf(const QString &success, const QString &failure);
    Handler &descendant();
    // Restricts the handler to packets received on one transport, so several
    // clients in one process never see each other's packets.
    Handler &owner(const PacketTransport *transport);

    const QString &name() const noexcept { return name_; }
    const std::vector<std::shared_ptr<const Matcher>> &matchers() const noexcept { return matchers_; }
    const PacketTransport *ownerTransport() const noexcept { return owner_; }
    bool matches(const Packet &packet) const;
    void handle(const PacketPtr &packet) const { callback_(packet); }

private:
    QString name_;
    Callback callback_;
    std::vector<std::shared_ptr<const Matcher>> matchers_;
    const PacketTransport *owner_ = nullptr;
};

} // namespace vexal
