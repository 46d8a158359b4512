#pragma once

#include "vexal/handler/handler.h"

#include <vector>

namespace vexal {

class PacketTransport;

// Delivers each received packet to the first handler that matches it. One
// list for the whole process: handler names must be unique across clients.
// An IQ get or set that nobody takes is answered with feature-not-implemented.
class Router {
public:
    static Router &instance();

    // Replaces the handler of the same name in place, or appends it.
    void addHandler(Handler handler);
    // Removes every handler of that name.
    void removeHandler(const QString &name);
    void route(const PacketPtr &packet, PacketTransport &transport);

    std::vector<QString> handlerNames() const;

private:
    Router() = default;

    std::vector<Handler> handlers_;
};

} // namespace vexal
