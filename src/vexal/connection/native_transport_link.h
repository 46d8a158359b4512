#pragma once

#include "vexal/connection/native_link.h"

namespace vexal {

class VexalTransportNative;

// A native link through the native transport library.
class NativeTransportLink : public NativeLink {
public:
    explicit NativeTransportLink(std::unique_ptr<VexalTransportNative> native);
    ~NativeTransportLink() override;

    // The factory the transport uses outside tests.
    static std::shared_ptr<NativeLink> create(const NativeLinkSettings &settings, NativeEventPort eventPort);
    // Whether the native library can be loaded in this process.
    static bool libraryAvailable();

    int connect() override;
    int send(const QByteArray &bytes) override;
    void startPolling() override;
    void disconnect() override;
    void destroy() override;
    QString lastError() const override;
    QString resolvedHost() const override;

private:
    std::unique_ptr<VexalTransportNative> native_;
};

} // namespace vexal
