#pragma once

#include "vexal/native/native_transport_event.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace vexal {

// The connection's view of one native connection attempt. The real one wraps
// the native transport library; tests script a fake server behind it.
class NativeLink {
public:
    virtual ~NativeLink() = default;

    // Blocks until the connection is open (0) or failed (an error code). Runs
    // on a worker thread, so it must not touch the owner's objects.
    virtual int connect() = 0;
    virtual int send(const QByteArray &bytes) = 0;
    virtual void startPolling() = 0;
    virtual void disconnect() = 0;
    virtual void destroy() = 0;
    virtual QString lastError() const = 0;
    virtual QString resolvedHost() const = 0;
};

// Arguments of one native connection attempt.
struct NativeLinkSettings {
    QString host;
    quint16 port = 443;
    quint32 transportMode = 4;
    quint32 timeValue = 2000;
    QString serviceDomain;
    QString secondName;
    bool flag = false;
    QString webSocketPath;

    bool operator==(const NativeLinkSettings &) const = default;
};

// Makes a native link that posts its events into the given port; nullptr when
// no link can be made.
using NativeLinkFactory = std::function<std::shared_ptr<NativeLink>(const NativeLinkSettings &, NativeEventPort)>;

} // namespace vexal
