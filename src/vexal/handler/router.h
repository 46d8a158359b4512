#pragma once

#include "vexal/handler/handler.h"

#include <memory>
#include <vector>

namespace vexal {

class PacketTransport;

// Delivers each received packet to the first handler that matches it. One
// list for the whole process; a handler that names its owning transport sees
// only that transport's packets and is known by its name and owner together.
// An IQ get or set that nobody takes is answered with feature-not-implemented.
class Router {
public:
    static Router &instance();

    // Replaces the handler of the same name and owner in place, or appends it.
    void addHandler(Handler handler);
    // Removes every handler of that name, whatever its owner.
    void removeHandler(const QString &name);
    // Removes the handler of that name and owner.
    void removeHandler(const QString &name, const PacketTransport *owner);
    void route(const PacketPtr &packet, PacketTransport &transport);

    std::vector<QString> handlerNames() const;

private:
    Router() = default;

    // Shared, so that a packet keeps its handler alive through a callback that
    // replaces or removes it, without copying the handler for every packet.
    std::vector<std::shared_ptr<const Handler>> handlers_;
};

} // namespace vexal
