/*
 * Keeps an ordered list of handlers and offers each packet to them until one takes it, so
 * registration order is priority. A packet nobody takes is dropped, unless it is an IQ request,
 * which gets an error reply over the transport it came from. The list has no lock, so calls must
 * not overlap between threads.
 */
#include "vexal/handler/router.h"

#include "vexal/log/log.h"
#include "vexal/stanza/iq.h"
#include "vexal/transport/packet_transport.h"

#include <algorithm>

namespace vexal {

Router &Router::instance() {
    static Router router;
    return router;
}

void Router::addHandler(Handler handler) {
    auto shared = std::make_shared<const Handler>(std::move(handler));
    for (auto &existing : handlers_) {
        if (existing->name() == shared->name() && existing->ownerTransport() == shared->ownerTransport()) {
            // Replacing in place keeps the handler's priority. The same name under another owner
            // is a separate entry.
            existing = std::move(shared);
            return;
        }
    }
    handlers_.push_back(std::move(shared));
}

void Router::removeHandler(const QString &name) {
    std::erase_if(handlers_, [&name](const auto &handler) { return handler->name() == name; });
}

void Router::removeHandler(const QString &name, const PacketTransport *owner) {
    std::erase_if(handlers_, [&name, owner](const auto &handler) {
        return handler->name() == name && handler->ownerTransport() == owner;
    });
}

std::vector<QString> Router::handlerNames() const {
    std::vector<QString> names;
    names.reserve(handlers_.size());
    for (const auto &handler : handlers_)
        names.push_back(handler->name());
    return names;
}

void Router::route(const PacketPtr &packet, PacketTransport &transport) {
    for (const auto &handler : handlers_) {
        // A handler without an owner sees packets of every transport. The owner test is a pointer
        // comparison and spares the matchers needless work.
        if ((!handler->ownerTransport() || handler->ownerTransport() == &transport) && handler->matches(*packet)) {
            // Held here: the callback may add or remove handlers.
            const std::shared_ptr<const Handler> matched = handler;
            matched->handle(packet);
            Log::current().debug(
                [&] { return QStringLiteral("[STANZA_RX] Router -> matched handler \"%1\"").arg(matched->name()); });
            // Leaving at once is also what makes changes by the callback possible: they may have
            // invalidated the loop's iterators.
            return;
        }
    }
    Log::current().debug([&] { return QStringLiteral("[STANZA_RX] Router -> no handler for ") + packet->name(); });

    const auto *request = dynamic_cast<const IQ *>(packet.get());
    // Results and errors are answers themselves and must not be answered, or two sides could keep
    // replying to each other.
    if (!request || (request->type != u"get" && request->type != u"set"))
        return;
    Log::current().debug(QStringLiteral("[STANZA_RX] Router -> sending feature-not-implemented for IQ"));
    // Copying the request carries its id over, by which the sender finds the request this reply
    // belongs to.
    auto reply = std::make_shared<IQ>(*request);
    ErrorStanza error;
    error.code = 501;
    error.type = QStringLiteral("cancel");
    error.reason = QStringLiteral("feature-not-implemented");
    reply->makeError(error);
    // The addresses are read from the untouched request, so the swap needs no temporary.
    reply->to = request->from;
    reply->from = request->to;
    transport.send(reply);
}

} // namespace vexal
