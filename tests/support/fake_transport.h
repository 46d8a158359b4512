#pragma once

#include "vexal/transport/packet_transport.h"

#include <QHash>

#include <functional>
#include <vector>

namespace ostrel::testing {

// Records what is sent and keeps named schedules without running them;
// tests fire them by hand.
class FakeTransport : public vexal::PacketTransport {
public:
    std::vector<vexal::PacketPtr> sent;
    QHash<QString, std::function<void()>> schedules;
    std::vector<QString> cancelled;

    void send(vexal::PacketPtr packet) override { sent.push_back(std::move(packet)); }
    void schedule(const QString &name, std::function<void()> callback, int) override {
        if (!schedules.contains(name))
            schedules.insert(name, std::move(callback));
    }
    void cancelSchedule(const QString &name) override {
        schedules.remove(name);
        cancelled.push_back(name);
    }
    void fire(const QString &name) {
        if (auto callback = schedules.take(name))
            callback();
    }
};

} // namespace ostrel::testing
