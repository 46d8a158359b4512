#include "connection_settings.h"

#include <algorithm>

namespace vexal_transport {
namespace {

constexpr std::chrono::milliseconds defaultStepTimeout{10000};

// A string field of the record; an empty optional for a malformed one.
std::optional<std::string> copyField(const uint8_t *data, uint32_t length) {
    if (data == nullptr)
        return length == 0 ? std::optional<std::string>(std::string()) : std::nullopt;
    std::string text(reinterpret_cast<const char *>(data), length);
    // Embedded NULs would cut names short in OpenSSL and HTTP headers.
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    return text;
}

// Request targets go into the HTTP request line as they are: no spaces or
// control characters that could split or forge it.
bool isSafeRequestTarget(const std::string &path) {
    return !path.empty() && path.front() == '/' &&
           std::none_of(path.begin(), path.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

bool isSafeHostName(const std::string &name) {
    return !name.empty() &&
           std::none_of(name.begin(), name.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7f || c == '/'; });
}

} // namespace

std::optional<ConnectionSettings> ConnectionSettings::fromConfig(const CTransportConfig &config) {
    if (config.transport_mode != VEXAL_TRANSPORT_MODE_WEBSOCKET_TLS || config.port == 0)
        return std::nullopt;
    auto host = copyField(config.host, config.host_length);
    auto secondName = copyField(config.second_name, config.second_name_length);
    auto path = copyField(config.websocket_path, config.websocket_path_length);
    if (!host || !secondName || !path || !isSafeHostName(*host))
        return std::nullopt;
    if (path->empty())
        path->push_back('/');
    if (!isSafeRequestTarget(*path))
        return std::nullopt;
    if (!secondName->empty() && !isSafeHostName(*secondName))
        return std::nullopt;

    ConnectionSettings settings;
    settings.host = std::move(*host);
    settings.port = config.port;
    settings.verifiedName = secondName->empty() ? settings.host : std::move(*secondName);
    settings.path = std::move(*path);
    settings.stepTimeout =
        config.time_value == 0 ? defaultStepTimeout : std::chrono::milliseconds(config.time_value);
    return settings;
}

} // namespace vexal_transport
