#pragma once

#include "vexal/native/native_transport_event.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class QObject;
class QTimer;

namespace vexal {

// One connection attempt through the native transport library: owns the
// native handle and, while polling, a 2 ms timer that drains one native event
// per tick into the event port. Operations on a wrapper whose handle is gone
// are harmless (-1, "" or nothing).
class VexalTransportNative {
    struct ConstructionKey {
        explicit ConstructionKey() = default;
    };

public:
    // Returns nullptr when the native library is not available or refuses the
    // configuration. Throws NativeTransportException when the library lacks
    // one of its functions.
    static std::unique_ptr<VexalTransportNative> create(const QString &host, quint16 port, quint32 transportMode,
                                                        quint32 timeValue, const QString &serviceDomain,
                                                        const QString &secondName, bool flag,
                                                        const QString &webSocketPath, NativeEventPort eventPort);

    // Whether the native library can be loaded in this process (loads it).
    static bool isLibraryAvailable();

    // Only create() can make one: the key is private.
    VexalTransportNative(const ConstructionKey &, void *handle, NativeEventPort eventPort);

    ~VexalTransportNative();
    VexalTransportNative(const VexalTransportNative &) = delete;
    VexalTransportNative &operator=(const VexalTransportNative &) = delete;

    // Blocks until the connection is open or has failed: 0 on success, else a
    // native error code; -1 without a handle. May run on a worker thread while
    // the owner's thread polls; destroy() from the owner ends it early.
    int connect();
    // Hands one XML text to the native side; -1 without a handle.
    int send(const QByteArray &bytes);
    // Starts (or restarts) the 2 ms poll timer on the calling thread's loop.
    void startPolling();
    // Stops polling and closes the connection; the handle stays valid.
    void disconnect();
    // Stops polling and releases the handle; safe to call more than once.
    void destroy();

    QString lastError() const;
    QString resolvedHost() const;
    bool hasHandle() const;

private:
    class HandleUse;


    void drainPoll();
    std::optional<NativeTransportEvent> takePolledEvent();
    void stopPolling();

    // Guards the handle: calls on worker threads hold a use of it, and destroy
    // waits for them before the native side frees it.
    mutable std::mutex mutex_;
    mutable std::condition_variable usesEnded_;
    mutable int uses_ = 0;
    void *handle_ = nullptr;

    // The timer may be stopped from within its own tick (by the event port),
    // so it is deleted later, never during its signal.
    struct DeleteLater {
        void operator()(QObject *object) const;
    };

    NativeEventPort eventPort_;
    std::unique_ptr<QTimer, DeleteLater> pollTimer_;
};

} // namespace vexal
