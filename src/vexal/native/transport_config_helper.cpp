/*
 * Builds the C record for the native create call. The strings are first converted to UTF-8 in
 * members, and the record then points into those buffers, so its pointers hold only while the
 * helper lives and the members stay unchanged.
 */
#include "vexal/native/transport_config_helper.h"

namespace vexal {
namespace {

// Optional strings travel as NULL with length 0 when empty.
const uint8_t *optionalText(const QByteArray &text) {
    return text.isEmpty() ? nullptr : reinterpret_cast<const uint8_t *>(text.constData());
}

// Counts UTF-8 bytes, not characters: "é" gives 2.
uint32_t lengthOf(const QByteArray &text) { return static_cast<uint32_t>(text.size()); }

} // namespace

TransportConfigHelper::TransportConfigHelper(const QString &host, quint16 port, quint32 transportMode,
                                             quint32 timeValue, const QString &serviceDomain,
                                             const QString &secondName, bool flag, const QString &webSocketPath)
    : host_(host.toUtf8()), serviceDomain_(serviceDomain.toUtf8()), secondName_(secondName.toUtf8()),
      webSocketPath_(webSocketPath.toUtf8()) {
    // QByteArray keeps a NUL after its data, as the record requires.
    config_.host = reinterpret_cast<const uint8_t *>(host_.constData());
    // The host skips optionalText(), so an empty host is still a non-null pointer with length 0,
    // while an empty service domain becomes NULL with length 0.
    config_.host_length = lengthOf(host_);
    config_.port = port;
    config_.transport_mode = transportMode;
    config_.time_value = timeValue;
    config_.service_domain = optionalText(serviceDomain_);
    config_.service_domain_length = lengthOf(serviceDomain_);
    config_.second_name = optionalText(secondName_);
    config_.second_name_length = lengthOf(secondName_);
    config_.flag = flag ? 1 : 0;
    config_.websocket_path = optionalText(webSocketPath_);
    config_.websocket_path_length = lengthOf(webSocketPath_);
}

} // namespace vexal
