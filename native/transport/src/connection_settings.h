#pragma once

#include "vexal_transport.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vexal_transport {

// What one handle connects to, copied out of the caller's CTransportConfig so
// the caller may free the record right after create.
struct ConnectionSettings {
    std::string host;
    std::uint16_t port = 0;
    // Name the server's certificate must carry; also the SNI name.
    std::string verifiedName;
    std::string path;
    // Limit for each step of connecting and for the closing handshake.
    std::chrono::milliseconds stepTimeout{10000};

    // nullopt when the record cannot be used (no host, port 0, a transport
    // mode that is not built, malformed strings).
    static std::optional<ConnectionSettings> fromConfig(const CTransportConfig &config);
};

} // namespace vexal_transport
