#pragma once

#include "vexal/handler/eventius.h"

#include <QString>

namespace vexal {

class Message;

// Delivery of PEP notifications: a received message's event items become
// events on the bus, named after their node, carrying the item's payload
// (a StanzaPtr in the event data).
class PubSub {
public:
    static const QString &handlerName(); // "PubSub Event items"

    // Registers, with the process-wide router, the handler that takes
    // messages carrying event items and delivers them to `events`. Register
    // it before the general message handler: the router stops at the first match.
    static void initialize(Eventius events);

    // For the message's first PubSubEvent, per node in order: the last item's
    // payload, when it has one. Tune- or mood-only items, retractions and
    // deletions raise nothing.
    static void deliver(const Message &message, Eventius &events);
};

} // namespace vexal
