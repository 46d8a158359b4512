/*
 * Connects received messages to the event bus: the handler set up by initialize passes each
 * Message to deliver, which emits the newest payload per node.
 */
#include "vexal/plugins/pubsub/pubsub.h"

#include "vexal/handler/router.h"
#include "vexal/plugins/pubsub/pubsub_event.h"
#include "vexal/stanza/message.h"

namespace vexal {

const QString &PubSub::handlerName() {
    static const QString name = QStringLiteral("PubSub Event items");
    return name;
}

void PubSub::initialize(Eventius events) {
    // The bus is a shared handle: the copy stays valid for as long as the handler.
    Router::instance().addHandler(Handler(handlerName(), [events](const PacketPtr &packet) mutable {
                                      // Packets of other types give a null pointer here and are
                                      // ignored.
                                      if (const auto *message = dynamic_cast<const Message *>(packet.get()))
                                          deliver(*message, events);
                                  }).descendant());
}

void PubSub::deliver(const Message &message, Eventius &events) {
    const auto pubsubEvents = message.get<PubSubEvent>();
    if (pubsubEvents.empty())
        return;
    // A node's list can be empty: an "items" element holding just retractions still creates an
    // entry, and back() on it would be undefined.
    for (const auto &[node, items] : pubsubEvents.front()->items) {
        if (!items.empty() && items.back().stanza)
            events.emit(node, items.back().stanza);
    }
}

} // namespace vexal
