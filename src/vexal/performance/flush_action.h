#pragma once

#include "vexal/stanza/packet.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <vector>

namespace vexal {

// Packets handed over together, in sending order.
using PacketBatch = std::vector<PacketPtr>;

// Writes a batch out (the transport's batch writer). It finishes when the
// last packet of the batch has been written.
using FlushAction = std::function<QCoro::Task<void>(PacketBatch)>;

} // namespace vexal
