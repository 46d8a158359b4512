/*
 * Adapts VexalTransportNative to the NativeLink interface. create() builds the native object from
 * the settings and wraps it in a shared link, which then owns it; the other calls pass straight
 * through with their results unchanged.
 */
#include "vexal/connection/native_transport_link.h"

#include "vexal/native/vexal_transport_native.h"

namespace vexal {

// The pointer must not be null, as the forwarding methods use it unchecked.
NativeTransportLink::NativeTransportLink(std::unique_ptr<VexalTransportNative> native) : native_(std::move(native)) {}

// Defined here because the header only declares VexalTransportNative, and unique_ptr needs the
// complete type to delete it.
NativeTransportLink::~NativeTransportLink() = default;

std::shared_ptr<NativeLink> NativeTransportLink::create(const NativeLinkSettings &settings, NativeEventPort eventPort) {
    auto native = VexalTransportNative::create(settings.host, settings.port, settings.transportMode, settings.timeValue,
                                               settings.serviceDomain, settings.secondName, settings.flag,
                                               settings.webSocketPath, std::move(eventPort));
    // Passes the failure on as an empty link, which Connection::start() turns into an exception.
    if (!native)
        return nullptr;
    return std::make_shared<NativeTransportLink>(std::move(native));
}

bool NativeTransportLink::libraryAvailable() { return VexalTransportNative::isLibraryAvailable(); }

int NativeTransportLink::connect() { return native_->connect(); }
int NativeTransportLink::send(const QByteArray &bytes) { return native_->send(bytes); }
void NativeTransportLink::startPolling() { native_->startPolling(); }
void NativeTransportLink::disconnect() { native_->disconnect(); }
void NativeTransportLink::destroy() { native_->destroy(); }
QString NativeTransportLink::lastError() const { return native_->lastError(); }
QString NativeTransportLink::resolvedHost() const { return native_->resolvedHost(); }

} // namespace vexal
