#pragma once

#include "vexal/transport/packet_transport.h"

namespace bench {

// A transport that drops what it is given: the inbound benchmarks send nothing.
class NullTransport : public vexal::PacketTransport {
public:
    void send(vexal::PacketPtr) override {}
    void schedule(const QString &, std::function<void()>, int) override {}
    void cancelSchedule(const QString &) override {}
};

} // namespace bench
